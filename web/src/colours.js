// The colour ramp of the speed and altitude views: dark blue (low) to yellow (high).
const Stops = [
  [0.0, [48, 18, 59]], [0.15, [65, 69, 171]], [0.3, [57, 144, 232]], [0.45, [24, 206, 180]],
  [0.6, [99, 238, 95]], [0.75, [210, 233, 53]], [0.88, [254, 170, 40]], [1.0, [212, 56, 13]],
];

export const Ramp_Steps = 32;

// The colour of a value `f` in 0..1 on the ramp.
export function rampColour(f) {
  f = Math.min(1, Math.max(0, f));
  let i = 1;
  while (i < Stops.length - 1 && Stops[i][0] < f) i++;
  const [f0, c0] = Stops[i - 1], [f1, c1] = Stops[i];
  const t = (f - f0) / (f1 - f0 || 1);
  const c = c0.map((v, k) => Math.round(v + (c1[k] - v) * t));
  return `rgb(${c[0]},${c[1]},${c[2]})`;
}

export const Ramp = Array.from({ length: Ramp_Steps }, (_, i) => rampColour(i / (Ramp_Steps - 1)));

// Low and high ends of a value's colour scale: the 1st and 99th percentiles of a sample,
// so that a few wild fixes do not wash out the rest.
export function valueRange(arrays) {
  const sample = [];
  for (const a of arrays) {
    const step = Math.max(1, Math.floor(a.length / 20000));
    for (let i = 0; i < a.length; i += step) if (Number.isFinite(a[i])) sample.push(a[i]);
  }
  if (sample.length === 0) return null;
  sample.sort((x, y) => x - y);
  let lo = sample[Math.floor(sample.length * 0.01)];
  let hi = sample[Math.min(sample.length - 1, Math.floor(sample.length * 0.99))];
  if (!(hi > lo)) hi = lo + 1;
  return [lo, hi];
}
