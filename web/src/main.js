// The map page of `morvek view` and `morvek serve`: the tracks of the page's data on a
// plain graticule (or the tiles of a local archive), event markers with labels, regions,
// a colour toggle with its scale, a timeline chart linked to the map, a replay slider,
// and on a live page the fixes that arrive while it is open.
import L from "leaflet";
import { readPageData } from "./data.js";
import { Track } from "./track.js";
import { CanvasLayer } from "./canvas_layer.js";
import { drawGraticule } from "./graticule.js";
import { drawTracks, markerPath } from "./draw_tracks.js";
import { placeLabels } from "./labels.js";
import { Timeline } from "./chart.js";
import { Ramp, valueRange } from "./colours.js";
import { startReplay } from "./replay.js";
import { startLive } from "./live.js";
import { tileLayer } from "./tiles.js";

function element(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) {
    if (k === "text") e.textContent = v;
    else if (k === "style") e.style.cssText = v;
    else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

function buildTracks(meta, arrays) {
  return meta.observers.map((o) => {
    const slice = (a) => (a ? a.subarray(o.first, o.first + o.count) : null);
    return new Track(o.name, o.colour, {
      t: slice(arrays.t), lat: slice(arrays.lat), lon: slice(arrays.lon),
      speed: slice(arrays.speed), alt: slice(arrays.alt),
    });
  });
}

function buildMarkers(meta, arrays, tracks) {
  const markers = [];
  const fix = arrays.marker_fix, type = arrays.marker_type;
  if (!fix) return markers;
  let o = 0;
  for (let k = 0; k < fix.length; k++) {
    while (o < meta.observers.length - 1 && fix[k] >= meta.observers[o].first + meta.observers[o].count) o++;
    while (o > 0 && fix[k] < meta.observers[o].first) o--;
    markers.push({ track: tracks[o], index: fix[k] - meta.observers[o].first, type: type[k], name: meta.markers.names[k] || "" });
  }
  return markers;
}

function legendSwatch(type) {
  const c = element("canvas", { width: 14, height: 14 });
  const ctx = c.getContext("2d");
  markerPath(ctx, type.shape, 7, 7, 5);
  ctx.fillStyle = type.fill;
  ctx.fill();
  ctx.strokeStyle = "#333";
  ctx.stroke();
  return c;
}

function main() {
  const { meta, arrays } = readPageData(document);
  const page = { ready: false, meta };
  window.morvekPage = page;
  document.title = meta.title;
  const tracks = buildTracks(meta, arrays);
  const types = meta.types;
  const state = { tracks, types, markers: buildMarkers(meta, arrays, tracks), mode: "observer", range: null };

  // Layout.
  const modes = element("fieldset", { id: "colour-mode" }, element("legend", { text: "Colour:", style: "float:left;margin-right:4px" }));
  for (const [value, text] of [["observer", "observer"], ["speed", "speed"], ["altitude", "altitude"]]) {
    const input = element("input", { type: "radio", name: "colour", value, id: "colour-" + value });
    if (value === "observer") input.checked = true;
    modes.append(element("label", { for: "colour-" + value }, input, " " + text));
  }
  const chartChoice = element("select", { id: "chart-track" });
  const status = element("span", { id: "status" });
  document.body.append(
    element("div", { id: "bar" }, element("h1", { text: meta.title }), modes,
      element("label", {}, "Chart: ", chartChoice), status),
    element("div", { id: "main" }, element("div", { id: "map" }), element("div", { id: "side" })),
    element("div", { id: "chart" }),
    element("div", { id: "replay" }));
  const side = document.getElementById("side");

  const map = L.map("map", { zoomControl: true, preferCanvas: true, zoomSnap: 0.25, zoomDelta: 0.5, attributionControl: false, worldCopyJump: false });
  map.createPane("morvek-tracks").style.zIndex = 450;
  map.createPane("morvek-grid").style.zIndex = 250;
  L.control.scale({ metric: true, imperial: true }).addTo(map);
  if (meta.tiles) tileLayer(meta.tiles).addTo(map);
  new CanvasLayer(drawGraticule, "morvek-grid", "graticule").addTo(map);

  const labels = element("div", { class: "morvek-labels", style: "position:absolute;inset:0;z-index:460;pointer-events:none" });
  map.getContainer().append(labels);
  let drawn = { tracks: [], markers: [] };
  const trackLayer = new CanvasLayer((ctx, view) => {
    drawn = drawTracks(ctx, view, state);
    page.labels = placeLabels(labels, drawn, types, view.width, view.height);
  }, "morvek-tracks", "tracks");
  trackLayer.addTo(map);
  map.on("movestart", () => (labels.style.visibility = "hidden"));
  map.on("moveend", () => (labels.style.visibility = ""));

  // Regions as outlines.
  const regionStyle = { color: "#444", weight: 1.5, dashArray: "5 4", fill: false, interactive: false };
  for (const r of meta.regions ?? []) {
    const rings = r.rings.map((flat) => {
      const ring = [];
      for (let i = 0; i + 1 < flat.length; i += 2) ring.push([flat[i + 1], flat[i]]);
      return ring;
    });
    const shape = r.closed === false ? L.polyline(rings, regionStyle) : L.polygon(rings, regionStyle);
    shape.addTo(map);
    if (r.name) shape.bindTooltip(document.createTextNode(r.name), { permanent: false });
  }

  // The view: all tracks (or the world when there is nothing to show).
  function fitAll() {
    let bounds = null;
    for (const t of tracks)
      for (let i = 0; i < t.n; i += Math.max(1, Math.floor(t.n / 5000)))
        bounds = bounds ? bounds.extend([t.lat[i], t.lon[i]]) : L.latLngBounds([t.lat[i], t.lon[i]], [t.lat[i], t.lon[i]]);
    for (const t of tracks) if (t.n) bounds.extend([t.lat[t.n - 1], t.lon[t.n - 1]]);
    if (bounds) map.fitBounds(bounds.pad(0.05), { maxZoom: 17 });
    else map.setView([20, 0], 2);
  }
  fitAll();  // a first view, so that the layers have one
  if (!tracks.some((t) => t.n > 0))
    map.getContainer().append(element("div", { id: "empty", text: "No fixes with a position in this selection" }));

  // Legend: observers (a click hides or shows a track), event types, the colour scale.
  const observersBox = element("div", { id: "legend-observers" });
  const typesBox = element("div", { id: "legend-types" });
  const scaleBox = element("div", { id: "scale" });
  side.append(element("h2", { text: "Tracks" }), observersBox, element("h2", { text: "Events" }), typesBox, scaleBox);
  function fillLegend() {
    observersBox.replaceChildren(...tracks.map((t) => {
      const box = element("input", { type: "checkbox" });
      box.checked = !t.hidden;
      box.addEventListener("change", () => { t.hidden = !box.checked; trackLayer.redraw(); });
      return element("label", { class: "legend-row legend-observer", "data-observer": t.name },
        box, element("span", { class: "swatch", style: "background:" + t.colour }),
        element("span", { class: "name", text: t.name }), element("span", { class: "count", text: String(t.n) }));
    }));
    const counts = new Map();
    for (const m of state.markers) counts.set(m.type, (counts.get(m.type) ?? 0) + 1);
    typesBox.replaceChildren(...types.map((type, i) => element("div", { class: "legend-row legend-type" },
      type.track_point ? element("span", { class: "swatch", style: "background:#777;height:3px" }) : legendSwatch(type),
      element("span", { class: "name", text: type.track_point ? type.name + " (the tracks)" : type.name }),
      element("span", { class: "count", text: type.track_point ? "" : String(counts.get(i) ?? 0) }))),
      element("div", { class: "legend-row" }, element("span", { text: "\u25cb start   \u25a0 end" })));
  }
  function fillScale() {
    scaleBox.replaceChildren();
    if (state.mode === "observer" || !state.range) return;
    const c = element("canvas", { width: 200, height: 12 });
    const ctx = c.getContext("2d");
    Ramp.forEach((colour, i) => { ctx.fillStyle = colour; ctx.fillRect((i * 200) / Ramp.length, 0, 200 / Ramp.length + 1, 12); });
    const unit = state.mode === "speed" ? " kn" : " m";
    scaleBox.append(element("h2", { text: state.mode === "speed" ? "Speed" : "Altitude" }), c,
      element("div", { class: "ends" }, element("span", { class: "low", text: state.range[0].toFixed(1) + unit }),
        element("span", { class: "high", text: state.range[1].toFixed(1) + unit })));
  }
  fillLegend();

  // The colour toggle.
  const altitudeInput = document.getElementById("colour-altitude");
  const hasAltitude = () => tracks.some((t) => t.alt && t.alt.some(Number.isFinite));
  altitudeInput.disabled = !hasAltitude();
  if (altitudeInput.disabled) altitudeInput.parentElement.title = "no fix of this data has an altitude";
  function setMode(mode) {
    state.mode = mode;
    state.range = mode === "speed" ? valueRange(tracks.map((t) => t.speed.subarray(0, t.n)))
      : mode === "altitude" ? valueRange(tracks.filter((t) => t.alt).map((t) => t.alt.subarray(0, t.n))) : null;
    fillScale();
    trackLayer.redraw();
  }
  modes.addEventListener("change", (e) => setMode(e.target.value));

  // The chart and the map's hover marker, linked both ways.
  const hover = L.marker([0, 0], { icon: L.divIcon({ className: "hover-marker", iconSize: [12, 12] }), interactive: false, keyboard: false });
  const timeline = new Timeline(document.getElementById("chart"), (at) => {
    if (!at) { hover.remove(); return; }
    hover.setLatLng([at.track.lat[at.index], at.track.lon[at.index]]).addTo(map);
    page.hovered = at.index;
  });
  tracks.forEach((t, i) => chartChoice.append(element("option", { value: String(i), text: t.name })));
  const longest = tracks.reduce((best, t, i) => (t.n > (tracks[best]?.n ?? -1) ? i : best), 0);
  chartChoice.value = String(longest);
  const chartTrack = () => tracks[Number(chartChoice.value)];
  if (tracks.length) timeline.show(chartTrack());
  chartChoice.addEventListener("change", () => timeline.show(chartTrack()));
  map.on("mousemove", (e) => {
    const track = chartTrack();
    if (!track || track.hidden) return;
    const view = trackLayer.view();
    const kept = track.pointsAt(view.zoom);
    const mx = e.containerPoint.x, my = e.containerPoint.y;
    let best = -1, bestD = 100;  // within 10 pixels
    for (let j = 0; j < kept.length; j++) {
      const dx = view.x(track.wx[kept[j]]) - mx, dy = view.y(track.wy[kept[j]]) - my;
      const d = dx * dx + dy * dy;
      if (d < bestD) { bestD = d; best = kept[j]; }
    }
    if (best < 0) { hover.remove(); return; }
    hover.setLatLng([track.lat[best], track.lon[best]]).addTo(map);
    page.hovered = best;
    timeline.point(best);
  });
  window.addEventListener("resize", () => timeline.resize());

  const replay = startReplay(document.getElementById("replay"), map, tracks);
  // The replay's controls took their height from the map's: let Leaflet measure again,
  // then frame the tracks.
  map.invalidateSize({ pan: false });
  fitAll();
  const redraw = () => trackLayer.redraw();
  const newTrack = (name, colour) => new Track(name, colour, {
    t: new Float64Array(0), lat: new Float32Array(0), lon: new Float32Array(0), speed: new Float32Array(0), alt: null,
  });
  if (meta.live) startLive(meta.live, { tracks, state, types, map, status, redraw, fillLegend, timeline, chartTrack, chartChoice, replay, element, newTrack });

  // What scripts that check the page read.
  Object.assign(page, {
    tracks: () => drawn.tracks,
    markers: () => drawn.markers.map((d) => ({ type: types[d.marker.type].name, observer: d.marker.track.name, x: d.x, y: d.y })),
    colourMode: () => state.mode,
    colourRange: () => state.range,
    map,
  });
  requestAnimationFrame(() => requestAnimationFrame(() => {
    page.ready = true;
    page.readyAt = performance.now();
  }));
}

main();
