// Reads the program's screenshots: 8-bit indexed PNG files (colour type 3,
// not interlaced), as the native `vimba --screenshot` writes them.
import {readFileSync} from 'node:fs';
import {inflateSync} from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// {width, height, indices: Uint8Array(width * height), palette: Uint8Array(3 * entries)}
export function readIndexedPng(path) {
  const bytes = readFileSync(path);
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${path}: not a PNG file`);
  let width = 0;
  let height = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) {
        throw new Error(`${path}: not an 8-bit indexed, non-interlaced PNG`);
      }
    } else if (type === 'PLTE') {
      palette = Uint8Array.from(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = indices.subarray(y * width, (y + 1) * width);
    const up = y > 0 ? indices.subarray((y - 1) * width, y * width) : new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0;
      const b = up[x];
      const c = x > 0 ? up[x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`${path}: unknown filter ${filter}`);
      out[x] = (row[x] + predictor) & 0xff;
    }
  }
  return {width, height, indices, palette};
}

// A 6-bit colour-register value as 8 bits, as the screenshot's palette holds it.
export const expandDac = v => (v << 2) | (v >> 4);

// How a picture ({indices, registers}) differs from a screenshot: a list of
// findings, empty when the indices are equal and every register widened
// equals the palette entry.
export function compareWithScreenshot(picture, png) {
  const findings = [];
  if (picture.indices.length !== png.indices.length) {
    return [`screen sizes differ: ${picture.indices.length} and ${png.indices.length} pixels`];
  }
  let differing = 0;
  let first = -1;
  for (let i = 0; i < png.indices.length; ++i) {
    if (picture.indices[i] !== png.indices[i]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing > 0) {
    findings.push(`${differing} pixels differ, the first at (${first % png.width}, ` +
                  `${Math.floor(first / png.width)})`);
  }
  let registers = 0;
  for (let k = 0; k < 768; ++k) {
    if (expandDac(picture.registers[k]) !== png.palette[k]) ++registers;
  }
  if (registers > 0) findings.push(`${registers} register components differ`);
  return findings;
}
