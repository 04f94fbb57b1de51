// Reads PNG files: the program's screenshots, 8-bit indexed (colour type 3,
// not interlaced) as the native `vimba --screenshot` writes them, and the
// browser's, in RGB.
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

// The pixels of an 8-bit, non-interlaced PNG file: {width, height, channels,
// data: Uint8Array(width * height * channels), palette} (channels 1 for
// indexed colour, 3 for RGB, 4 for RGBA).
function readPng(path) {
  const bytes = readFileSync(path);
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${path}: not a PNG file`);
  let width = 0;
  let height = 0;
  let channels = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = {2: 3, 3: 1, 6: 4}[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) {
        throw new Error(`${path}: not an 8-bit indexed, RGB or RGBA PNG, not interlaced`);
      }
    } else if (type === 'PLTE') {
      palette = Uint8Array.from(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = up[x];
      const c = x >= channels ? up[x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`${path}: unknown filter ${filter}`);
      out[x] = (row[x] + predictor) & 0xff;
    }
  }
  return {width, height, channels, data: pixels, palette};
}

// {width, height, indices: Uint8Array(width * height), palette: Uint8Array(3 * entries)}
export function readIndexedPng(path) {
  const png = readPng(path);
  if (png.channels !== 1) throw new Error(`${path}: not an indexed PNG`);
  return {width: png.width, height: png.height, indices: png.data, palette: png.palette};
}

// {width, height, rgb: Uint8Array(width * height * 3)}, as a browser's
// screenshot is written (RGB or RGBA).
export function readRgbPng(path) {
  const png = readPng(path);
  if (png.channels < 3) throw new Error(`${path}: not an RGB PNG`);
  const rgb = new Uint8Array(png.width * png.height * 3);
  for (let p = 0; p < png.width * png.height; ++p) rgb.set(png.data.subarray(p * png.channels, p * png.channels + 3), p * 3);
  return {width: png.width, height: png.height, rgb};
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
