// A board at rest in the browser: with reduced motion on the second level, the game stops
// drawing once nothing moves, the canvas keeps showing the board (not a cleared or blank
// buffer), and a swipe draws again. Everything waits on the game's own frame counts.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { closeServerAndBrowser, mouseSwipe, openServerAndBrowser, phonePage, state, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

const dpr = 2;

// Clicks the centre of a control the dump lists (device pixels from the top left).
async function clickControl(page, name) {
  const st = await waitForState(page, (s) => s.layout?.controls?.some((c) => c.name === name), `the control ${name}`);
  const [x0, y0, x1, y1] = st.layout.controls.find((c) => c.name === name).box;
  await page.mouse.click((x0 + x1) / 2 / dpr, (y0 + y1) / 2 / dpr);
}

// Waits for a stretch of `frames` frames in which none was drawn; returns its last state.
async function waitForRest(page, frames, what) {
  let start = await state(page);
  return waitForState(page, (st) => {
    if (st.framesPresented !== start.framesPresented) start = st;
    return st.frame >= start.frame + frames;
  }, what, 90000);
}

// The mean luminance (0..1) of a box of a PNG, decoded by the browser itself.
async function meanLuminance(page, png, box) {
  return page.evaluate(async ({ data, box }) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d");
    ctx.drawImage(bitmap, 0, 0);
    const [a, b, c, d] = box.map(Math.round);
    const px = ctx.getImageData(a, b, c - a, d - b).data;
    let sum = 0;
    for (let i = 0; i < px.length; i += 4) sum += (0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2]) / 255;
    return sum / (px.length / 4);
  }, { data: png.toString("base64"), box });
}

test("a resting board draws nothing, keeps its picture, and a swipe draws again", async () => {
  const { context, page } = await phonePage(browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: dpr });
  await page.goto(server.url);
  await waitForState(page, (st) => st.scene === "Main" && st.canMove, "the board");
  await clickControl(page, "SettingsButton");
  await clickControl(page, "ReduceMotionToggle");
  await waitForState(page, (st) => st.reduceMotion, "reduced motion");
  await clickControl(page, "Close");
  await waitForState(page, (st) => st.canMove && !st.layout.texts.some((t) => t.text === "Reduce motion"), "the closed window");
  // The first level's swipe hint pulses for as long as it is unsolved: the second one rests.
  await mouseSwipe(page, 150, 0);
  await waitForState(page, (st) => st.screens.levelComplete, "the level-complete card");
  // The card takes its tap once it is in; tapped again every 30 frames until it goes.
  const { width, height } = page.viewportSize();
  for (let i = 0; i < 10; ++i) {
    const before = await state(page);
    if (before.level === 2 && !before.screens.levelComplete) break;
    await page.mouse.click(width / 2, height / 2);
    await waitForState(page, (st) => st.frame >= before.frame + 30, "30 frames after the tap", 60000);
  }
  await waitForState(page, (st) => st.level === 2 && st.canMove && !st.screens.levelComplete, "the second level", 60000);

  const rest = await waitForRest(page, 60, "60 frames in a row left undrawn");
  const png = await page.screenshot();
  const later = await waitForState(page, (st) => st.frame >= rest.frame + 30, "30 more frames", 60000);
  assert.equal(later.framesPresented, rest.framesPresented, "a frame was drawn at rest");
  // The kept picture is the board: its tiles are light, the space above it dark.
  const board = rest.layout.board;
  const tiles = await meanLuminance(page, png, board);
  const above = await meanLuminance(page, png, [board[0], Math.max(0, board[1] - 120), board[2], board[1] - 60]);
  assert.ok(tiles > above + 0.15, `the canvas lost its picture at rest: board ${tiles}, above it ${above}`);

  await mouseSwipe(page, 0, -120);
  const moved = await waitForState(page, (st) => st.frame >= later.frame + 10, "10 frames after the swipe", 60000);
  assert.ok(moved.framesPresented > later.framesPresented, "the swipe was not drawn");
  await context.close();
});
