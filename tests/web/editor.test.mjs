// The level editor in the browser at a phone's 390x844: opened from the level select
// screen, a board edited by taps reaches the solver's verdict, its controls keep 44 pt and
// clear of each other, the edited level plays with its par, and a saved level is still
// listed after the page loads again (the browser's storage).
// The screenshot is written to LAMPLIGHT_SHOTS_DIR when it is set, for looking at.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { closeServerAndBrowser, openServerAndBrowser, phonePage, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

const overlap = (a, b) => a[0] < b[2] - 1 && b[0] < a[2] - 1 && a[1] < b[3] - 1 && b[1] < a[3] - 1;

// Clicks the control called name where the game lays it out (device pixels to CSS pixels),
// once it is on screen, and waits until the game has run a few frames past the click.
async function tap(page, name) {
  const s = await waitForState(page, (st) => st.layout?.controls.some((c) => c.name === name), name);
  const box = s.layout.controls.find((c) => c.name === name).box;
  const ratio = s.layout.screen[0] / page.viewportSize().width;
  await page.mouse.click((box[0] + box[2]) / 2 / ratio, (box[1] + box[3]) / 2 / ratio);
  return waitForState(page, (st) => st.frame >= s.frame + 3, `frames after tapping ${name}`);
}

// Taps a control that opens a screen until the screen is open (a window still easing in
// may not have its control where its layout box says yet).
async function tapUntil(page, name, pred, what) {
  for (let i = 0; i < 20; i++) {
    const s = await tap(page, name);
    if (pred(s)) return s;
    await waitForState(page, (st) => st.frame >= s.frame + 10, "the screen to settle");
  }
  return waitForState(page, pred, what);
}

async function openEditor(page) {
  const { width, height } = page.viewportSize();
  // The banner comes up once its advert loads, and the editor then keeps clear of it: the
  // controls only stay where they are from then on.
  const up = await waitForState(page, (st) => st.scene === "Main" && st.tiles.length > 0 && st.canMove &&
    st.ads?.bannerVisible, "level 1 and the banner");
  await waitForState(page, (st) => st.frame >= up.frame + 3, "frames with the banner");
  await page.mouse.click(width / 2, height / 2);  // the title goes at the first touch
  await tapUntil(page, "LevelsButton", (st) => st.layout.controls.some((c) => c.name === "EditorButton"), "levels");
  return tapUntil(page, "EditorButton", (st) => st.editor?.open, "the editor");
}

describe("the level editor", () => {
  test("edits a board to its verdict, plays it with its par and keeps it saved", async () => {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url);
    await openEditor(page);
    // A 3 x 3 board, the start in the bottom left corner, a dark lamp in the top right.
    for (const name of ["Narrower", "Narrower", "Shorter", "Shorter", "Shorter", "Shorter"]) await tap(page, name);
    await tap(page, "Cell_2_2");
    const s = await waitForState(page, (st) => st.editor.verdict === "Par 2 · 2 shortest solutions", "the verdict");
    assert.equal(s.editor.width, 3);
    assert.equal(s.editor.height, 3);

    const L = s.layout;
    const [W, H] = L.screen;
    const minSide = (44 / 390) * Math.min(W, H);
    const controls = L.controls.filter((c) => !c.covered);
    for (const name of ["Cell_0_0", "Cell_2_2", "Play", "Save", "Share", "Back", "TurnMode", "Wider"])
      assert.ok(controls.some((c) => c.name === name), `${name} on screen`);
    for (const c of controls) {
      const side = Math.min(c.box[2] - c.box[0], c.box[3] - c.box[1]);
      assert.ok(side >= minSide - 0.5, `${c.name} is ${side} px, under 44 pt (${minSide} px)`);
      assert.ok(c.box[0] >= -1 && c.box[1] >= -1 && c.box[2] <= W + 1 && c.box[3] <= H + 1, `${c.name} off screen`);
    }
    for (let a = 0; a < controls.length; a++)
      for (let b = a + 1; b < controls.length; b++)
        assert.ok(!overlap(controls[a].box, controls[b].box), `${controls[a].name} and ${controls[b].name} overlap`);
    assert.ok(L.texts.some((t) => t.text === "Par 2 · 2 shortest solutions"), "the verdict on screen");
    if (process.env.LAMPLIGHT_SHOTS_DIR) {
      mkdirSync(process.env.LAMPLIGHT_SHOTS_DIR, { recursive: true });
      await page.screenshot({ path: path.join(process.env.LAMPLIGHT_SHOTS_DIR, "editor-phone.png") });
    }

    await tap(page, "Save");
    const saved = await waitForState(page, (st) => st.editor.saved.length === 1, "the saved level");
    await tap(page, "Close");
    await tap(page, "Play");
    const playing = await waitForState(page, (st) => st.shared?.playing && st.tiles.length === 9, "the edited level");
    assert.equal(playing.par, 2);
    assert.equal(playing.level, 1, "the player's own level number stays");

    // Loaded again: the saved level is still listed.
    await page.reload();
    // The editor reads its record when it starts, which may be a frame after the scene shows.
    const again = await waitForState(page, (st) => st.scene === "Main" && st.editor?.saved.length > 0,
      "the saved level read again");
    assert.deepEqual(again.editor.saved, saved.editor.saved);
    await context.close();
  });
});
