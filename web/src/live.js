// A live page (`morvek serve`): new events arrive as server-sent events from the page's
// own server; each joins its observer's track (a new observer gets a track and a legend
// line), an event of a marker type gets its marker, and a marker shows where each
// observer is now. Redrawing waits for the next animation frame, so a burst of fixes
// costs one redraw.
import L from "leaflet";

export function startLive(live, page) {
  const { tracks, state, types, map, status, redraw, fillLegend, timeline, chartTrack, chartChoice, element } = page;
  const current = new Map();
  let pending = false, arrived = 0, chartDue = false;
  const schedule = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      redraw();
      if (chartDue) {
        chartDue = false;
        timeline.show(chartTrack());
      }
    });
  };

  function nowAt(track) {
    let m = current.get(track);
    if (!m) {
      m = L.marker([0, 0], { icon: L.divIcon({ className: "position-marker current-position", iconSize: [16, 16] }), interactive: false, keyboard: false, zIndexOffset: 2000 });
      current.set(track, m);
    }
    m.setLatLng([track.lat[track.n - 1], track.lon[track.n - 1]]).addTo(map);
    m.getElement().style.background = track.colour;
    m.getElement().dataset.observer = track.name;
  }

  function typeIndex(type) {
    let i = types.findIndex((t) => t.name === type.name);
    if (i < 0) {
      types.push(type);
      i = types.length - 1;
    }
    return i;
  }

  function add(e) {
    let track = tracks.find((t) => t.name === e.observer);
    let changedLegend = false;
    if (!track) {
      track = page.newTrack(e.observer, e.colour);
      tracks.push(track);
      chartChoice.append(element("option", { value: String(tracks.length - 1), text: track.name }));
      changedLegend = true;
    }
    const index = track.append({ t: e.t, lat: e.lat, lon: e.lon, speed: e.speed ?? NaN, alt: e.alt });
    for (const m of state.markers) if (m.track === track && m.index >= index) m.index++;
    const ti = typeIndex(e.type);
    if (!types[ti].track_point) {
      state.markers.push({ track, index, type: ti, name: e.name || "" });
      changedLegend = true;
    }
    if (changedLegend) fillLegend();
    nowAt(track);
    if (track === chartTrack()) chartDue = true;
    arrived++;
    page.arrived = arrived;
  }

  for (const t of tracks) if (t.n) nowAt(t);
  const source = new EventSource(live.events + "?after=" + encodeURIComponent(live.after));
  source.addEventListener("open", () => {
    status.textContent = "live";
    status.className = "live";
  });
  source.addEventListener("error", () => {
    status.textContent = "live: reconnecting\u2026";
    status.className = "";
  });
  source.addEventListener("fix", (message) => {
    add(JSON.parse(message.data));
    status.textContent = `live: ${arrived} new`;
    schedule();
  });
  // The server lost track of what this page has (it fell too far behind): start again.
  source.addEventListener("reload", () => location.reload());
  return { current };
}
