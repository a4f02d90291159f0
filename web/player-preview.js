"use strict";
// Draws a Minecraft skin on a canvas: the head for the profile avatar, and the whole
// player seen from the front or the back for the profile card. Texels stay sharp.
(() => {
  const PIXELS_PER_TEXEL = 4;

  function cleared(canvas) {
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    context.clearRect(0, 0, canvas.width, canvas.height);
    return context;
  }

  // The head's front face with the hat layer over it, stretched over the canvas.
  function face(canvas, skin) {
    const context = cleared(canvas);
    const k = skin.width / 64;
    for (const u of [8, 40]) {
      context.drawImage(skin, u * k, 8 * k, 8 * k, 8 * k, 0, 0, canvas.width, canvas.height);
    }
  }

  // One box of the player: its front or back face from the net at (u, v), drawn at
  // (x, y), optionally mirrored and grown by `growth` pixels on every side.
  function drawPart(context, skin, k, back, part) {
    const { u, v, w, h, d, x, y, mirrored = false, growth = 0 } = part;
    const sourceX = (back ? u + 2 * d + w : u + d) * k;
    const sourceY = (v + d) * k;
    const left = x - growth;
    const top = y - growth;
    const width = PIXELS_PER_TEXEL * w + 2 * growth;
    const height = PIXELS_PER_TEXEL * h + 2 * growth;
    if (!mirrored) {
      context.drawImage(skin, sourceX, sourceY, w * k, h * k, left, top, width, height);
      return;
    }
    context.save();
    context.translate(left + width, top);
    context.scale(-1, 1);
    context.drawImage(skin, sourceX, sourceY, w * k, h * k, 0, 0, width, height);
    context.restore();
  }

  function body(canvas, skin, cape, model, back) {
    const context = cleared(canvas);
    const k = skin.width / 64;
    const oldFormat = skin.width === skin.height * 2;
    const arm = !oldFormat && model === "slim" ? 3 : 4;
    const cx = canvas.width / 2;
    const left = cx - 16;
    const outerArm = left - PIXELS_PER_TEXEL * arm;
    // Seen from the back, the player's right side is on the viewer's right.
    const column = back
      ? { rightArm: cx + 16, leftArm: outerArm, rightLeg: cx, leftLeg: left }
      : { rightArm: outerArm, leftArm: cx + 16, rightLeg: left, leftLeg: cx };

    const parts = [
      { u: 0, v: 0, w: 8, h: 8, d: 8, x: left, y: 8 },
      { u: 16, v: 16, w: 8, h: 12, d: 4, x: left, y: 40 },
      { u: 40, v: 16, w: arm, h: 12, d: 4, x: column.rightArm, y: 40 },
      oldFormat
        ? { u: 40, v: 16, w: arm, h: 12, d: 4, x: column.leftArm, y: 40, mirrored: true }
        : { u: 32, v: 48, w: arm, h: 12, d: 4, x: column.leftArm, y: 40 },
      { u: 0, v: 16, w: 4, h: 12, d: 4, x: column.rightLeg, y: 88 },
      oldFormat
        ? { u: 0, v: 16, w: 4, h: 12, d: 4, x: column.leftLeg, y: 88, mirrored: true }
        : { u: 16, v: 48, w: 4, h: 12, d: 4, x: column.leftLeg, y: 88 },
      { u: 32, v: 0, w: 8, h: 8, d: 8, x: left, y: 8, growth: 2 },
    ];
    if (!oldFormat) {
      parts.push(
        { u: 16, v: 32, w: 8, h: 12, d: 4, x: left, y: 40 },
        { u: 40, v: 32, w: arm, h: 12, d: 4, x: column.rightArm, y: 40 },
        { u: 48, v: 48, w: arm, h: 12, d: 4, x: column.leftArm, y: 40 },
        { u: 0, v: 32, w: 4, h: 12, d: 4, x: column.rightLeg, y: 88 },
        { u: 0, v: 48, w: 4, h: 12, d: 4, x: column.leftLeg, y: 88 },
      );
    }
    for (const part of parts) drawPart(context, skin, k, back, part);

    if (back && cape) {
      const c = cape.width / 64;
      context.drawImage(cape, c, c, 10 * c, 16 * c, cx - 20, 40, 40, 64);
    }
  }

  window.torvishPreview = Object.freeze({ face, body });
})();
