// The screens in the browser at a phone's 390x844 (with a notch's safe-area insets) and a
// sideways 844x390: the game reads the insets, keeps the HUD and the banner inside them,
// frames the board clear of every text and control, and keeps controls at 44 pt or more.
// The screenshots are written to LAMPLIGHT_SHOTS_DIR when it is set, for looking at.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { closeServerAndBrowser, openServerAndBrowser, phonePage, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

const overlap = (a, b) => a[0] < b[2] - 1 && b[0] < a[2] - 1 && a[1] < b[3] - 1 && b[1] < a[3] - 1;
const inside = (a, b) => a[0] >= b[0] - 1 && a[1] >= b[1] - 1 && a[2] <= b[2] + 1 && a[3] <= b[3] + 1;
const bannerUp = (s) => s.scene === "Main" && s.tiles.length > 0 && s.ads && s.ads.bannerVisible;

const cases = [
  // [name, viewport, device pixel ratio, safe area top,right,bottom,left in CSS px]
  ["phone upright", { width: 390, height: 844 }, 3, [47, 0, 34, 0]],
  ["sideways", { width: 844, height: 390 }, 1, [0, 0, 0, 0]],
  ["phone sideways", { width: 844, height: 390 }, 2, [0, 47, 21, 47]],
];

describe("screens", () => {
  for (const [name, viewport, dpr, insets] of cases) {
    test(`${name}: HUD and banner in the safe area, the board clear of them, 44 pt controls`, async () => {
      const { context, page } = await phonePage(browser, { viewport, deviceScaleFactor: dpr });
      await page.goto(server.url + "?safe-area=" + insets.join(","));
      const up = await waitForState(page, (st) => bannerUp(st) && st.layout && st.layout.board, "the board and the banner");
      // the camera eases to its new framing within well under 45 frames
      const s = await waitForState(page, (st) => st.frame >= up.frame + 45, "45 more frames", 90000);
      const L = s.layout;
      const [W, H] = L.screen;
      assert.deepEqual([W, H], [viewport.width * dpr, viewport.height * dpr]);
      // [left, top, right, bottom] in device pixels, as the page gave them.
      assert.deepEqual(L.safeArea.map((v) => Math.round(v)), [insets[3], insets[0], insets[1], insets[2]].map((v) => v * dpr));
      const safe = [L.safeArea[0], L.safeArea[1], W - L.safeArea[2], H - L.safeArea[3]];
      const minSide = (44 / 390) * Math.min(W, H);
      for (const c of L.controls) {
        assert.ok(inside(c.box, safe), `${c.name} ${c.box} outside the safe area ${safe}`);
        const side = Math.min(c.box[2] - c.box[0], c.box[3] - c.box[1]);
        assert.ok(side >= minSide - 0.5, `${c.name} is ${side} px, under 44 pt (${minSide} px)`);
        assert.ok(!overlap(c.box, L.board), `${c.name} ${c.box} covers the board ${L.board}`);
      }
      const names = L.texts.map((t) => t.name);
      for (const want of ["LevelText", "Title", "Tagline", "Text"]) assert.ok(names.includes(want), `${want} in ${names}`);
      for (const t of L.texts) {
        if (t.name === "Label") continue;  // the controls' own labels, checked with them
        assert.ok(inside(t.box, safe), `${t.name} "${t.text}" ${t.box} outside the safe area ${safe}`);
      }
      // The texts' layout boxes are wider than their glyphs: the board is checked against
      // the HUD's, the title's and the banner's boxes themselves.
      for (const t of L.texts.filter((x) => ["LevelText", "Percent", "Title", "Tagline", "Text"].includes(x.name)))
        assert.ok(!overlap(t.box, L.board), `${t.name} "${t.text}" ${t.box} covers the board ${L.board}`);
      assert.ok(inside(L.board, [0, 0, W, H]), `the board ${L.board} leaves the screen`);
      if (process.env.LAMPLIGHT_SHOTS_DIR) {
        mkdirSync(process.env.LAMPLIGHT_SHOTS_DIR, { recursive: true });
        await page.screenshot({ path: path.join(process.env.LAMPLIGHT_SHOTS_DIR, `${name.replace(/ /g, "-")}.png`) });
      }
      await context.close();
    });
  }

  for (const [name, viewport, dpr] of [["phone upright", { width: 390, height: 844 }, 3], ["sideways", { width: 844, height: 390 }, 1]]) {
    test(`${name}: the level-complete card keeps its texts apart and on screen`, async () => {
      const { context, page } = await phonePage(browser, { viewport, deviceScaleFactor: dpr });
      await page.goto(server.url);
      await waitForState(page, (st) => st.scene === "Main" && st.tiles.length > 0 && st.canMove, "the board");
      await page.keyboard.press("KeyC");
      const shown = await waitForState(page, (st) => st.screens.levelComplete, "the level-complete card");
      const s = await waitForState(page, (st) => st.frame >= shown.frame + 30, "its entrance", 90000);
      const box = (st, n) => st.layout.texts.find((t) => t.name === n)?.box;
      const [W, H] = s.layout.screen;
      const label = box(s, "LevelLabel"), done = box(s, "CompletedLabel"), tap = box(s, "TapHint");
      assert.ok(label && done && tap, JSON.stringify(s.layout.texts.map((t) => t.name)));
      for (const [a, b] of [[label, done], [label, tap], [done, tap]]) assert.ok(!overlap(a, b), `${a} and ${b}`);
      for (const b of [label, done, tap]) assert.ok(inside(b, [0, 0, W, H]), `${b} leaves the screen`);
      if (process.env.LAMPLIGHT_SHOTS_DIR)
        await page.screenshot({ path: path.join(process.env.LAMPLIGHT_SHOTS_DIR, `${name.replace(/ /g, "-")}-complete.png`) });
      await context.close();
    });
  }
});
