// The replay: a slider over the time span of the tracks, a play button and a speed
// factor; a marker per observer moves to where the observer was at the slider's time, at
// the pace of the fixes' times (times the factor).
import L from "leaflet";

function timeText(t) {
  return new Date(t * 1000).toISOString().replace(".000Z", "Z").replace("T", " ");
}

export function startReplay(box, map, tracks) {
  const play = document.createElement("button");
  play.id = "replay-play";
  play.textContent = "\u25b6 play";
  const slider = document.createElement("input");
  slider.type = "range";
  slider.id = "replay-slider";
  slider.min = "0";
  slider.max = "10000";
  slider.value = "0";
  const label = document.createElement("span");
  label.className = "time";
  const factor = document.createElement("select");
  factor.id = "replay-factor";
  for (const f of [1, 10, 60, 300, 3600]) {
    const o = document.createElement("option");
    o.value = String(f);
    o.textContent = "\u00d7" + f;
    factor.append(o);
  }
  factor.value = "60";
  box.append(play, slider, label, factor);

  const markers = new Map();
  const span = () => {
    let t0 = Infinity, t1 = -Infinity;
    for (const t of tracks) if (t.n) { t0 = Math.min(t0, t.t[0]); t1 = Math.max(t1, t.t[t.n - 1]); }
    return Number.isFinite(t0) ? [t0, t1] : [0, 0];
  };
  let time = span()[0];

  function show(t) {
    time = t;
    const [t0, t1] = span();
    slider.value = String(t1 > t0 ? Math.round(((t - t0) / (t1 - t0)) * 10000) : 0);
    label.textContent = t1 > t0 || t0 ? timeText(t) : "";
    for (const track of tracks) {
      if (!track.n) continue;
      let m = markers.get(track);
      if (!m) {
        m = L.marker([0, 0], {
          icon: L.divIcon({ className: "position-marker replay-marker", iconSize: [14, 14], html: "" }),
          keyboard: false, interactive: false, zIndexOffset: 1000,
        });
        markers.set(track, m);
      }
      const visible = !track.hidden && t >= track.t[0];
      if (visible) {
        m.setLatLng(track.positionAt(t)).addTo(map);
        const e = m.getElement();
        e.style.background = track.colour;
        e.dataset.observer = track.name;
      } else m.remove();
    }
  }

  let playing = false, last = 0;
  function step(now) {
    if (!playing) return;
    const [t0, t1] = span();
    const next = time + ((now - last) / 1000) * Number(factor.value);
    last = now;
    if (next >= t1) {
      show(t1);
      playing = false;
      play.textContent = "\u25b6 play";
      return;
    }
    show(next);
    requestAnimationFrame(step);
  }
  play.addEventListener("click", () => {
    playing = !playing;
    play.textContent = playing ? "\u275a\u275a pause" : "\u25b6 play";
    if (playing) {
      const [t0, t1] = span();
      if (time >= t1) show(t0);
      last = performance.now();
      requestAnimationFrame(step);
    }
  });
  slider.addEventListener("input", () => {
    const [t0, t1] = span();
    show(t0 + ((t1 - t0) * Number(slider.value)) / 10000);
  });
  show(time);
  return { show, time: () => time, markers };
}
