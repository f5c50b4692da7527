// Draws the tracks (in their observer's colour, or coloured by speed or altitude), their
// start and end marks and the event markers, and remembers what it drew for hovering and
// for scripts that check the page.
import { Ramp, Ramp_Steps } from "./colours.js";

export function markerPath(ctx, shape, x, y, r) {
  ctx.beginPath();
  if (shape === "square") ctx.rect(x - r * 0.85, y - r * 0.85, r * 1.7, r * 1.7);
  else if (shape === "triangle") {
    ctx.moveTo(x, y - r * 1.1);
    ctx.lineTo(x + r, y + r * 0.8);
    ctx.lineTo(x - r, y + r * 0.8);
    ctx.closePath();
  } else if (shape === "diamond") {
    ctx.moveTo(x, y - r * 1.2);
    ctx.lineTo(x + r, y);
    ctx.lineTo(x, y + r * 1.2);
    ctx.lineTo(x - r, y);
    ctx.closePath();
  } else ctx.arc(x, y, r, 0, Math.PI * 2);
}

// state: { tracks, markers: [{track, index, type}], types, mode, range }
export function drawTracks(ctx, view, state) {
  const drawn = { tracks: [], markers: [] };
  const pad = 20, w = view.width + pad, h = view.height + pad;
  const valueOf = state.mode === "speed" ? (t) => t.speed : state.mode === "altitude" ? (t) => t.alt : null;
  const [lo, hi] = state.range ?? [0, 1];
  ctx.lineJoin = "round";
  ctx.lineCap = "round";
  for (const track of state.tracks) {
    if (track.hidden || track.n === 0) continue;
    const kept = track.pointsAt(view.zoom);
    const values = valueOf ? valueOf(track) : null;
    const paths = values ? Array.from({ length: Ramp_Steps + 1 }, () => new Path2D()) : [new Path2D()];
    let px = view.x(track.wx[kept[0]]), py = view.y(track.wy[kept[0]]);
    let last = -1, segments = 0;
    for (let j = 1; j < kept.length; j++) {
      const i = kept[j];
      const x = view.x(track.wx[i]), y = view.y(track.wy[i]);
      const outside = (x < -pad && px < -pad) || (x > w && px > w) || (y < -pad && py < -pad) || (y > h && py > h);
      if (!outside) {
        let bin = 0;
        if (values) {
          const v = values[i];
          bin = Number.isFinite(v) ? Math.max(0, Math.min(Ramp_Steps - 1, Math.floor(((v - lo) / (hi - lo)) * Ramp_Steps))) : Ramp_Steps;
        }
        const path = paths[bin];
        if (last !== j - 1 || (values && bin !== paths.lastBin)) path.moveTo(px, py);
        path.lineTo(x, y);
        paths.lastBin = bin;
        last = j;
        segments++;
      }
      px = x;
      py = y;
    }
    ctx.lineWidth = values ? 3.5 : 3;
    paths.forEach((path, bin) => {
      ctx.strokeStyle = values ? (bin === Ramp_Steps ? "#999" : Ramp[bin]) : track.colour;
      ctx.stroke(path);
    });
    drawn.tracks.push({ observer: track.name, colour: track.colour, fixes: track.n, points: kept.length, segments });
  }
  // Start (a ring) and end (a square) of each track, in the observer's colour.
  for (const track of state.tracks) {
    if (track.hidden || track.n === 0) continue;
    const sx = view.x(track.wx[0]), sy = view.y(track.wy[0]);
    ctx.beginPath();
    ctx.arc(sx, sy, 6, 0, Math.PI * 2);
    ctx.fillStyle = "#fff";
    ctx.fill();
    ctx.lineWidth = 3;
    ctx.strokeStyle = track.colour;
    ctx.stroke();
    if (track.n > 1) {
      const ex = view.x(track.wx[track.n - 1]), ey = view.y(track.wy[track.n - 1]);
      ctx.fillStyle = track.colour;
      ctx.fillRect(ex - 5, ey - 5, 10, 10);
      ctx.lineWidth = 1.5;
      ctx.strokeStyle = "#000";
      ctx.strokeRect(ex - 5, ey - 5, 10, 10);
    }
  }
  ctx.lineWidth = 1;
  ctx.strokeStyle = "#333";
  for (const m of state.markers) {
    if (m.track.hidden) continue;
    const x = view.x(m.track.wx[m.index]), y = view.y(m.track.wy[m.index]);
    if (x < -pad || y < -pad || x > w || y > h) continue;
    const type = state.types[m.type];
    markerPath(ctx, type.shape, x, y, 5);
    ctx.fillStyle = type.fill;
    ctx.fill();
    ctx.stroke();
    drawn.markers.push({ marker: m, x, y });
  }
  return drawn;
}
