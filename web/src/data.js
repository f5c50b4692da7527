// The page's data: a JSON element (names, colours, options) and a base64 element of
// typed arrays (times, positions, speeds, altitudes) that the command wrote into the page.

const Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 to bytes without building a string per byte (atob and Array.from are several
// times slower on tens of megabytes).
export function decodeBase64(text) {
  const table = new Uint8Array(128).fill(255);
  for (let i = 0; i < 64; i++) table[Alphabet.charCodeAt(i)] = i;
  let end = text.length;
  while (end > 0 && (text.charCodeAt(end - 1) === 61 || text.charCodeAt(end - 1) <= 32)) end--;
  const out = new Uint8Array(Math.floor((end * 3) / 4) + 3);
  let n = 0, bits = 0, have = 0;
  for (let i = 0; i < end; i++) {
    const c = text.charCodeAt(i);
    const v = c < 128 ? table[c] : 255;
    if (v === 255) continue;  // line breaks and blanks
    bits = (bits << 6) | v;
    have += 6;
    if (have >= 8) {
      have -= 8;
      out[n++] = (bits >> have) & 255;
    }
  }
  return out.subarray(0, n);
}

const Kinds = { f64: Float64Array, f32: Float32Array, u32: Uint32Array, u16: Uint16Array };

export function readPageData(doc) {
  const meta = JSON.parse(doc.getElementById("morvek-meta").textContent);
  const bytes = decodeBase64(doc.getElementById("morvek-data").textContent);
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  const arrays = {};
  for (const a of meta.arrays) arrays[a.name] = new Kinds[a.kind](buffer, a.offset, a.length);
  return { meta, arrays };
}
