// Labels of the event markers: markers within a few pixels of each other share one label
// ("Waypoint ×30"), and labels go where they overlap no other label, or are left out (the
// legend names every type). Labels are text nodes: names from the database never become
// markup.
const Gather = 14, Most = 250, Char = 6.3, Height = 15;

function labelText(group, types) {
  const counts = new Map();
  for (const d of group) {
    const m = d.marker;
    const key = types[m.type].name + (m.name ? ": " + m.name : "");
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let text = [...counts].sort((a, b) => b[1] - a[1])
    .map(([k, n]) => (n > 1 ? `${k} \u00d7${n}` : k)).join(", ");
  if (text.length > 60) text = text.slice(0, 59) + "\u2026";
  return text;
}

export function placeLabels(container, drawn, types, width, height) {
  container.replaceChildren();
  const groups = [];
  const grid = new Map();
  for (const d of drawn.markers) {
    const key = Math.floor(d.x / Gather) + "," + Math.floor(d.y / Gather);
    let g = grid.get(key);
    if (!g) {
      g = [];
      grid.set(key, g);
      groups.push(g);
    }
    g.push(d);
  }
  const boxes = [];
  const placed = [];
  for (const g of groups) {
    if (placed.length >= Most) break;
    const text = labelText(g, types);
    const w = text.length * Char + 6, x = g[0].x, y = g[0].y;
    for (const [bx, by] of [[x + 8, y - Height / 2], [x - 8 - w, y - Height / 2], [x - w / 2, y - 8 - Height], [x - w / 2, y + 8]]) {
      if (bx < 0 || by < 0 || bx + w > width || by + Height > height) continue;
      if (boxes.some((b) => bx < b[0] + b[2] && b[0] < bx + w && by < b[1] + b[3] && b[1] < by + Height)) continue;
      boxes.push([bx, by, w, Height]);
      const label = document.createElement("div");
      label.className = "map-label";
      label.textContent = text;
      label.style.left = bx + "px";
      label.style.top = by + "px";
      container.appendChild(label);
      placed.push(text);
      break;
    }
  }
  return placed;
}
