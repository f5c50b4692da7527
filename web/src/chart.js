// The timeline under the map: speed (knots) and altitude (metres) of one track against
// time. A long track is reduced to the lowest and highest value of each pixel column, so
// the chart draws as fast for a million fixes as for a thousand; each chart point keeps
// the index of its fix, which links the chart and the map both ways.
import uPlot from "uplot";

function reduce(track, columns) {
  const n = track.n;
  const xs = [], speed = [], alt = [], index = [];
  const push = (i) => {
    xs.push(track.t[i]);
    speed.push(Number.isFinite(track.speed[i]) ? track.speed[i] : null);
    alt.push(track.alt && Number.isFinite(track.alt[i]) ? track.alt[i] : null);
    index.push(i);
  };
  if (n <= columns * 2) {
    for (let i = 0; i < n; i++) push(i);
  } else {
    const t0 = track.t[0], span = track.t[n - 1] - t0 || 1;
    let i = 0;
    for (let c = 0; c < columns && i < n; c++) {
      const end = t0 + (span * (c + 1)) / columns;
      const start = i;
      let lo = i, hi = i;
      for (; i < n && (track.t[i] <= end || c === columns - 1); i++) {
        if (track.speed[i] < track.speed[lo]) lo = i;
        if (track.speed[i] > track.speed[hi]) hi = i;
      }
      if (i === start) continue;  // no fix in this column
      push(Math.min(lo, hi));
      if (hi !== lo) push(Math.max(lo, hi));
    }
  }
  return { data: [xs, speed, alt], index };
}

export class Timeline {
  constructor(element, onHover) {
    this.element = element;
    this.onHover = onHover;
    this.plot = null;
    this.index = [];
  }

  show(track) {
    this.track = track;
    const width = Math.max(200, this.element.clientWidth - 12);
    const { data, index } = reduce(track, Math.floor(width / 2));
    this.index = index;
    const hasAlt = data[2].some((v) => v !== null);
    const options = {
      width, height: Math.max(100, this.element.clientHeight - 30),
      legend: { show: true },
      tzDate: (ts) => uPlot.tzDate(new Date(ts * 1e3), "Etc/UTC"),
      cursor: { drag: { x: false, y: false } },
      scales: { x: { time: true }, alt: {} },
      series: [
        {},
        { label: "speed (kn)", stroke: "#1f77b4", width: 1.5, scale: "y" },
        { label: "altitude (m)", stroke: "#b5651d", width: 1.5, scale: "alt", show: hasAlt },
      ],
      axes: [{}, { scale: "y", label: "kn" }, { scale: "alt", side: 1, label: "m", grid: { show: false }, show: hasAlt }],
      hooks: {
        setCursor: [(u) => {
          if (this.quiet) return;
          const i = u.cursor.idx;
          this.onHover(i == null ? null : { track, index: this.index[i] });
        }],
      },
    };
    if (this.plot) this.plot.destroy();
    this.plot = new uPlot(options, data, this.element);
  }

  // Puts the chart's cursor on fix `i` of its track (from the map), without echoing back.
  point(i) {
    if (!this.plot || !this.track) return;
    const t = this.track.t[i];
    const xs = this.plot.data[0];
    let lo = 0, hi = xs.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (xs[mid] < t) lo = mid + 1;
      else hi = mid;
    }
    this.quiet = true;
    this.plot.setCursor({ left: this.plot.valToPos(xs[lo], "x"), top: 10 });
    this.quiet = false;
  }

  resize() {
    if (this.plot) this.plot.setSize({ width: Math.max(200, this.element.clientWidth - 12), height: Math.max(100, this.element.clientHeight - 30) });
  }
}
