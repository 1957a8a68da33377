// Draws the application mark and writes it as ui/orb.png: 128 x 128 RGBA,
// an indigo-violet rounded square with a white initial and a sparkle, with
// an sRGB chunk and an Exif chunk repeating the size. Run with node; the
// output is committed.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const SIZE = 128;
const SUB = 4; // supersampling per axis, for smooth edges
const LIGHT = [0x6d, 0x62, 0xd2];
const DARK = [0x43, 0x37, 0xa9];

function insideSquare(x, y) {
  const r = SIZE / 5;
  const cx = Math.min(Math.max(x, r), SIZE - r);
  const cy = Math.min(Math.max(y, r), SIZE - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function insideLetter(x, y) {
  const stem = x >= 40 && x <= 56 && y >= 34 && y <= 94;
  const foot = x >= 40 && x <= 86 && y >= 78 && y <= 94;
  return stem || foot;
}

// A four-pointed star: the astroid-like curve |dx|^0.5 + |dy|^0.5 = r^0.5.
function insideSparkle(x, y) {
  const dx = Math.abs(x - 84) / 17;
  const dy = Math.abs(y - 40) / 17;
  return Math.sqrt(dx) + Math.sqrt(dy) <= 1;
}

function pixel(px, py) {
  let cover = 0;
  let white = 0;
  for (let j = 0; j < SUB; j++) {
    for (let i = 0; i < SUB; i++) {
      const x = px + (i + 0.5) / SUB;
      const y = py + (j + 0.5) / SUB;
      if (!insideSquare(x, y)) continue;
      cover++;
      if (insideLetter(x, y) || insideSparkle(x, y)) white++;
    }
  }
  const n = SUB * SUB;
  if (cover === 0) return [0, 0, 0, 0];
  const t = (px + py) / (2 * (SIZE - 1));
  const base = LIGHT.map((c, k) => c + (DARK[k] - c) * t);
  const w = white / cover;
  const rgb = base.map((c) => Math.round(c + (255 - c) * w));
  return [...rgb, Math.round((255 * cover) / n)];
}

const CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// Big-endian TIFF: IFD0 points to an Exif IFD holding the pixel dimensions.
function exif() {
  const b = Buffer.alloc(56);
  b.write('MM', 0, 'latin1');
  b.writeUInt16BE(42, 2);
  b.writeUInt32BE(8, 4);
  b.writeUInt16BE(1, 8);
  b.writeUInt16BE(0x8769, 10);
  b.writeUInt16BE(4, 12);
  b.writeUInt32BE(1, 14);
  b.writeUInt32BE(26, 18);
  b.writeUInt32BE(0, 22);
  b.writeUInt16BE(2, 26);
  let at = 28;
  for (const tag of [0xa002, 0xa003]) {
    b.writeUInt16BE(tag, at);
    b.writeUInt16BE(4, at + 2);
    b.writeUInt32BE(1, at + 4);
    b.writeUInt32BE(SIZE, at + 8);
    at += 12;
  }
  b.writeUInt32BE(0, at);
  return b;
}

const raw = Buffer.alloc(SIZE * (1 + SIZE * 4));
for (let y = 0; y < SIZE; y++) {
  const row = y * (1 + SIZE * 4);
  raw[row] = 0; // no filter
  for (let x = 0; x < SIZE; x++) raw.set(pixel(x, y), row + 1 + x * 4);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, not interlaced

const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('sRGB', Buffer.from([0])),
  chunk('eXIf', exif()),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);

const out = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'ui', 'orb.png');
writeFileSync(out, png);
console.log(`wrote ${out} (${png.length} bytes)`);
