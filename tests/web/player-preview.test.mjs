// The skin drawing, checked against a canvas context that records every drawing
// with its destination box in canvas pixels (transforms applied) and its mirroring.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const source = readFileSync(new URL("../../web/player-preview.js", import.meta.url), "utf8");

function loadPreview() {
  const sandbox = { window: {} };
  vm.runInNewContext(source, sandbox);
  return sandbox.window.torvishPreview;
}

// Supports the calls the preview makes: translate and scale (no rotation).
function recordingCanvas(width, height) {
  const draws = [];
  const clears = [];
  const stack = [];
  let transform = { x: 0, y: 0, sx: 1, sy: 1 };
  const context = {
    imageSmoothingEnabled: true,
    save: () => stack.push({ ...transform }),
    restore: () => (transform = stack.pop()),
    translate(x, y) {
      transform = { ...transform, x: transform.x + x * transform.sx, y: transform.y + y * transform.sy };
    },
    scale(sx, sy) {
      transform = { ...transform, sx: transform.sx * sx, sy: transform.sy * sy };
    },
    clearRect: (...box) => clears.push(box),
    drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh) {
      const x1 = transform.x + dx * transform.sx;
      const x2 = transform.x + (dx + dw) * transform.sx;
      const y1 = transform.y + dy * transform.sy;
      draws.push({
        image: image.name,
        source: [sx, sy, sw, sh],
        box: [Math.min(x1, x2), y1, Math.abs(x2 - x1), dh * transform.sy],
        mirrored: transform.sx < 0,
        smoothing: context.imageSmoothingEnabled,
      });
    },
  };
  return { width, height, getContext: () => context, draws, clears };
}

const image = (name, width, height) => ({ name, width, height });

// The boxes of one drawing, part by part, as [source x, y, w, h] → [box x, y, w, h].
const summary = (canvas) =>
  canvas.draws.map((d) => `${d.image} ${d.source.join(",")} → ${d.box.join(",")}${d.mirrored ? " mirrored" : ""}`);

test("face draws the head and the hat over it across the whole avatar", () => {
  const canvas = recordingCanvas(32, 32);
  loadPreview().face(canvas, image("skin", 64, 64));
  assert.deepEqual(canvas.clears, [[0, 0, 32, 32]]);
  assert.deepEqual(summary(canvas), ["skin 8,8,8,8 → 0,0,32,32", "skin 40,8,8,8 → 0,0,32,32"]);
  assert.ok(canvas.draws.every((d) => d.smoothing === false));
});

test("the front view of each skin layout", async (t) => {
  const cases = [
    {
      name: "old 64×32 skin: left limbs mirrored from the right ones, no second layer, slim ignored",
      skin: image("skin", 64, 32),
      model: "slim",
      expected: [
        "skin 8,8,8,8 → 28,8,32,32",
        "skin 20,20,8,12 → 28,40,32,48",
        "skin 44,20,4,12 → 12,40,16,48",
        "skin 44,20,4,12 → 60,40,16,48 mirrored",
        "skin 4,20,4,12 → 28,88,16,48",
        "skin 4,20,4,12 → 44,88,16,48 mirrored",
        "skin 40,8,8,8 → 26,6,36,36",
      ],
    },
    {
      name: "classic 64×64 skin",
      skin: image("skin", 64, 64),
      model: "classic",
      expected: [
        "skin 8,8,8,8 → 28,8,32,32",
        "skin 20,20,8,12 → 28,40,32,48",
        "skin 44,20,4,12 → 12,40,16,48",
        "skin 36,52,4,12 → 60,40,16,48",
        "skin 4,20,4,12 → 28,88,16,48",
        "skin 20,52,4,12 → 44,88,16,48",
        "skin 40,8,8,8 → 26,6,36,36",
        "skin 20,36,8,12 → 28,40,32,48",
        "skin 44,36,4,12 → 12,40,16,48",
        "skin 52,52,4,12 → 60,40,16,48",
        "skin 4,36,4,12 → 28,88,16,48",
        "skin 4,52,4,12 → 44,88,16,48",
      ],
    },
    {
      name: "slim 64×64 skin: 3-texel arms, the right one 12 pixels left of the torso",
      skin: image("skin", 64, 64),
      model: "slim",
      expected: [
        "skin 8,8,8,8 → 28,8,32,32",
        "skin 20,20,8,12 → 28,40,32,48",
        "skin 44,20,3,12 → 16,40,12,48",
        "skin 36,52,3,12 → 60,40,12,48",
        "skin 4,20,4,12 → 28,88,16,48",
        "skin 20,52,4,12 → 44,88,16,48",
        "skin 40,8,8,8 → 26,6,36,36",
        "skin 20,36,8,12 → 28,40,32,48",
        "skin 44,36,3,12 → 16,40,12,48",
        "skin 52,52,3,12 → 60,40,12,48",
        "skin 4,36,4,12 → 28,88,16,48",
        "skin 4,52,4,12 → 44,88,16,48",
      ],
    },
  ];
  for (const { name, skin, model, expected } of cases) {
    await t.test(name, () => {
      const canvas = recordingCanvas(88, 144);
      loadPreview().body(canvas, skin, image("cape", 64, 32), model, false);
      assert.deepEqual(canvas.clears, [[0, 0, 88, 144]]);
      assert.deepEqual(summary(canvas), expected, "the front view never draws the cape");
      assert.ok(canvas.draws.every((d) => d.smoothing === false));
    });
  }
});

test("a 128×128 skin gives the picture of its 64×64 counterpart", () => {
  const small = recordingCanvas(88, 144);
  const large = recordingCanvas(88, 144);
  const preview = loadPreview();
  preview.body(small, image("skin", 64, 64), null, "classic", true);
  preview.body(large, image("skin", 128, 128), null, "classic", true);
  assert.deepEqual(
    large.draws.map((d) => d.box),
    small.draws.map((d) => d.box),
  );
  assert.deepEqual(
    large.draws.map((d) => d.source),
    small.draws.map((d) => d.source.map((value) => value * 2)),
  );
});

test("the back view swaps the sides and draws the cape last when there is one", async (t) => {
  const body = [
    "skin 24,8,8,8 → 28,8,32,32",
    "skin 32,20,8,12 → 28,40,32,48",
    "skin 52,20,4,12 → 60,40,16,48",
    "skin 44,52,4,12 → 12,40,16,48",
    "skin 12,20,4,12 → 44,88,16,48",
    "skin 28,52,4,12 → 28,88,16,48",
    "skin 56,8,8,8 → 26,6,36,36",
    "skin 32,36,8,12 → 28,40,32,48",
    "skin 52,36,4,12 → 60,40,16,48",
    "skin 60,52,4,12 → 12,40,16,48",
    "skin 12,36,4,12 → 44,88,16,48",
    "skin 12,52,4,12 → 28,88,16,48",
  ];
  const cases = [
    { name: "without a cape", cape: null, expected: body },
    { name: "with a 64×32 cape", cape: image("cape", 64, 32), expected: [...body, "cape 1,1,10,16 → 24,40,40,64"] },
    { name: "with a 128×64 cape", cape: image("cape", 128, 64), expected: [...body, "cape 2,2,20,32 → 24,40,40,64"] },
  ];
  for (const { name, cape, expected } of cases) {
    await t.test(name, () => {
      const canvas = recordingCanvas(88, 144);
      loadPreview().body(canvas, image("skin", 64, 64), cape, "classic", true);
      assert.deepEqual(summary(canvas), expected);
    });
  }
  await t.test("old skin: mirrored limbs come from the back faces", () => {
    const canvas = recordingCanvas(88, 144);
    loadPreview().body(canvas, image("skin", 64, 32), null, "classic", true);
    assert.deepEqual(summary(canvas).slice(2, 6), [
      "skin 52,20,4,12 → 60,40,16,48",
      "skin 52,20,4,12 → 12,40,16,48 mirrored",
      "skin 12,20,4,12 → 44,88,16,48",
      "skin 12,20,4,12 → 28,88,16,48 mirrored",
    ]);
  });
});
