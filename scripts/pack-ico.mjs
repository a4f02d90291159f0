// Packs square PNG files into one .ico file whose entries stay PNG-compressed.
// Usage: node scripts/pack-ico.mjs out.ico in-16.png in-32.png …
import { readFileSync, writeFileSync } from "node:fs";

const [output, ...inputs] = process.argv.slice(2);
if (!output || inputs.length === 0) {
  console.error("usage: pack-ico.mjs out.ico image.png…");
  process.exit(2);
}

const images = inputs.map((path) => {
  const bytes = readFileSync(path);
  if (bytes.toString("latin1", 1, 4) !== "PNG") throw new Error(`${path} is not a PNG file`);
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (width !== height || width > 256) throw new Error(`${path}: ${width}x${height} is not an icon size`);
  return { bytes, size: width };
});

const header = Buffer.alloc(6 + 16 * images.length);
header.writeUInt16LE(0, 0);
header.writeUInt16LE(1, 2);
header.writeUInt16LE(images.length, 4);
let offset = header.length;
images.forEach(({ bytes, size }, index) => {
  const entry = 6 + 16 * index;
  header.writeUInt8(size % 256, entry); // 0 stands for 256
  header.writeUInt8(size % 256, entry + 1);
  header.writeUInt16LE(1, entry + 4); // colour planes
  header.writeUInt16LE(32, entry + 6); // bits per pixel
  header.writeUInt32LE(bytes.length, entry + 8);
  header.writeUInt32LE(offset, entry + 12);
  offset += bytes.length;
});
writeFileSync(output, Buffer.concat([header, ...images.map((image) => image.bytes)]));
