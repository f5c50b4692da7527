// One observer's track: fixes in time order (UTC seconds, degrees, knots, metres) and
// their Web Mercator world coordinates (0..1), with simplified copies per zoom level so
// that a track of a million fixes draws only the points that differ on screen.

const Max_Latitude = 85.0511287798;

export function worldX(lon) { return (lon + 180) / 360; }
export function worldY(lat) {
  const φ = (Math.max(-Max_Latitude, Math.min(Max_Latitude, lat)) * Math.PI) / 180;
  return (1 - Math.log(Math.tan(φ) + 1 / Math.cos(φ)) / Math.PI) / 2;
}

function grow(array, size) {
  const bigger = new array.constructor(size);
  bigger.set(array);
  return bigger;
}

export class Track {
  constructor(name, colour, columns) {
    this.name = name;
    this.colour = colour;
    this.n = columns.t.length;
    this.t = columns.t;
    this.lat = columns.lat;
    this.lon = columns.lon;
    this.speed = columns.speed;
    this.alt = columns.alt;  // null when no fix has an altitude
    this.wx = new Float64Array(this.n);
    this.wy = new Float64Array(this.n);
    for (let i = 0; i < this.n; i++) {
      this.wx[i] = worldX(this.lon[i]);
      this.wy[i] = worldY(this.lat[i]);
    }
    this.simplified = new Map();
  }

  // A fix that arrived while the page is open (live pages); fixes keep time order.
  append(fix) {
    if (this.n === this.t.length) {
      const size = Math.max(16, this.n * 2);
      for (const k of ["t", "lat", "lon", "speed", "wx", "wy"]) this[k] = grow(this[k], size);
      this.alt = this.alt ? grow(this.alt, size) : null;
    }
    let i = this.n;
    while (i > 0 && this.t[i - 1] > fix.t) i--;  // a late fix slides into place
    for (const k of ["t", "lat", "lon", "speed", "wx", "wy"]) this[k].copyWithin(i + 1, i, this.n);
    if (this.alt) this.alt.copyWithin(i + 1, i, this.n);
    this.t[i] = fix.t;
    this.lat[i] = fix.lat;
    this.lon[i] = fix.lon;
    this.speed[i] = fix.speed;
    this.wx[i] = worldX(fix.lon);
    this.wy[i] = worldY(fix.lat);
    if (fix.alt != null && !this.alt) this.alt = new Float32Array(this.t.length).fill(NaN);
    if (this.alt) this.alt[i] = fix.alt ?? NaN;
    this.n++;
    this.simplified.clear();
    return i;
  }

  // Indices of the fixes that are at least `pixels` apart at `zoom` (the first and the
  // last always), computed once per zoom level.
  pointsAt(zoom, pixels = 1.2) {
    let kept = this.simplified.get(zoom);
    if (kept) return kept;
    const scale = 256 * 2 ** zoom;
    const limit = (pixels / scale) ** 2;
    const out = new Uint32Array(this.n);
    let m = 0;
    if (this.n > 0) {
      out[m++] = 0;
      let x = this.wx[0], y = this.wy[0];
      for (let i = 1; i < this.n - 1; i++) {
        const dx = this.wx[i] - x, dy = this.wy[i] - y;
        if (dx * dx + dy * dy >= limit) {
          out[m++] = i;
          x = this.wx[i];
          y = this.wy[i];
        }
      }
      if (this.n > 1) out[m++] = this.n - 1;
    }
    kept = out.slice(0, m);
    this.simplified.set(zoom, kept);
    return kept;
  }

  // The index of the last fix at or before time `t` (0 before the first).
  indexAt(t) {
    let lo = 0, hi = this.n - 1;
    if (hi < 0 || t <= this.t[0]) return 0;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.t[mid] <= t) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // Where the observer was at time `t`, between the fixes around it.
  positionAt(t) {
    const i = this.indexAt(t);
    if (i >= this.n - 1 || t <= this.t[i]) return [this.lat[i], this.lon[i]];
    const f = (t - this.t[i]) / (this.t[i + 1] - this.t[i] || 1);
    return [this.lat[i] + (this.lat[i + 1] - this.lat[i]) * f,
            this.lon[i] + (this.lon[i + 1] - this.lon[i]) * f];
  }
}
