// Scales a PNG to another size (bilinear), for frames Chromium sends in CSS
// pixels when the window's scale is not 1.
import { deflateSync, inflateSync, crc32 } from 'node:zlib';

/** An 8-bit, non-interlaced RGB(A) PNG as { width, height, channels, pixels }; null for any other. */
export function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset + 8 <= png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const chunk = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[chunk[9]] || 0;
      if (chunk[8] !== 8 || chunk[12] !== 0 || !channels) return null;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const row = y * stride;
    const source = y * (stride + 1) + 1;
    for (let i = 0; i < stride; i += 1) {
      const a = i >= channels ? out[row + i - channels] : 0;
      const b = y > 0 ? out[row - stride + i] : 0;
      const c = i >= channels && y > 0 ? out[row - stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[row + i] = (raw[source + i] + predicted) & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

/** `pixels` (rows of RGB or RGBA bytes) as a PNG. */
export function encodePng(width, height, channels, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = channels === 4 ? 6 : 2;
  const stride = width * channels;
  const rows = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y += 1) pixels.copy(rows, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** `png` scaled to width x height; null when it is not an 8-bit RGB(A) PNG. */
export function scalePng(png, width, height) {
  const image = decodePng(png);
  if (!image || !image.width || !image.height) return null;
  const { channels, pixels } = image;
  const out = Buffer.alloc(width * height * channels);
  const fx = image.width / width;
  const fy = image.height / height;
  for (let y = 0; y < height; y += 1) {
    const sy = Math.min(Math.max((y + 0.5) * fy - 0.5, 0), image.height - 1);
    const y0 = Math.floor(sy);
    const y1 = Math.min(y0 + 1, image.height - 1);
    const wy = sy - y0;
    for (let x = 0; x < width; x += 1) {
      const sx = Math.min(Math.max((x + 0.5) * fx - 0.5, 0), image.width - 1);
      const x0 = Math.floor(sx);
      const x1 = Math.min(x0 + 1, image.width - 1);
      const wx = sx - x0;
      const p00 = (y0 * image.width + x0) * channels;
      const p01 = (y0 * image.width + x1) * channels;
      const p10 = (y1 * image.width + x0) * channels;
      const p11 = (y1 * image.width + x1) * channels;
      const at = (y * width + x) * channels;
      for (let k = 0; k < channels; k += 1) {
        const top = pixels[p00 + k] + (pixels[p01 + k] - pixels[p00 + k]) * wx;
        const bottom = pixels[p10 + k] + (pixels[p11 + k] - pixels[p10 + k]) * wx;
        out[at + k] = Math.round(top + (bottom - top) * wy);
      }
    }
  }
  return encodePng(width, height, channels, out);
}
