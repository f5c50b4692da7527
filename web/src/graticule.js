// A plain graticule in place of a base map: lines of latitude and longitude at a round
// step that leaves about a hundred pixels between lines, labelled at the map's edges.
import { worldX, worldY } from "./track.js";

const Steps = [90, 45, 30, 15, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002,
  0.001, 0.0005, 0.0002, 0.0001];

function latitudeOf(wy) { return (Math.atan(Math.sinh(Math.PI * (1 - 2 * wy))) * 180) / Math.PI; }

function text(v, step, positive, negative) {
  const digits = Math.max(0, Math.ceil(-Math.log10(step)));
  return Math.abs(v).toFixed(digits) + "\u00b0" + (v > 0 ? positive : v < 0 ? negative : "");
}

export function drawGraticule(ctx, view) {
  const west = view.worldX(0) * 360 - 180, east = view.worldX(view.width) * 360 - 180;
  const north = latitudeOf(view.worldY(0)), south = latitudeOf(view.worldY(view.height));
  const perPixel = (east - west) / view.width;
  const step = Steps.findLast((s) => s / perPixel >= 90) ?? Steps[0];
  ctx.strokeStyle = "rgba(0,0,0,0.13)";
  ctx.fillStyle = "rgba(0,0,0,0.55)";
  ctx.lineWidth = 1;
  ctx.font = "10px sans-serif";
  ctx.beginPath();
  for (let lon = Math.ceil(west / step) * step; lon <= east; lon += step) {
    const x = Math.round(view.x(worldX(lon))) + 0.5;
    ctx.moveTo(x, 0);
    ctx.lineTo(x, view.height);
    ctx.fillText(text(lon, step, "E", "W"), x + 3, view.height - 4);
  }
  for (let lat = Math.ceil(Math.max(south, -85) / step) * step; lat <= Math.min(north, 85); lat += step) {
    const y = Math.round(view.y(worldY(lat))) + 0.5;
    ctx.moveTo(0, y);
    ctx.lineTo(view.width, y);
    ctx.fillText(text(lat, step, "N", "S"), 3, y - 3);
  }
  ctx.stroke();
}
