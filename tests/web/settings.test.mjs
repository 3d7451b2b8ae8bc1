// The settings window opened by a click on the page, as a player would: the gear control in
// the top bar opens it over the board with its switches in view, and a frame of it is drawn
// (the canvas shows it, not the board it covers). The screenshot goes to LAMPLIGHT_SHOTS_DIR
// when that is set, for looking at.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { closeServerAndBrowser, openServerAndBrowser, phonePage, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

const text = (st, s) => st.layout?.texts?.find((t) => t.text === s);
// The dump's layout lists the texts of the windows in view.
const shownText = (st, s) => Boolean(text(st, s));

test("a click on the gear opens the settings window at 390x844", async () => {
  const dpr = 2;
  const { context, page } = await phonePage(browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: dpr });
  await page.goto(server.url);
  const up = await waitForState(page, (st) => st.scene === "Main" && st.canMove && st.layout?.controls?.length > 0,
    "the board and its controls");
  assert.ok(!shownText(up, "Reduce motion"), "the settings window is open before the click");
  const gear = up.layout.controls.find((c) => c.name === "SettingsButton");
  assert.ok(gear, `no settings control among ${up.layout.controls.map((c) => c.name)}`);
  // Control boxes are device pixels from the top left; the page clicks in CSS pixels.
  const [x0, y0, x1, y1] = gear.box;
  await page.mouse.click((x0 + x1) / 2 / dpr, (y0 + y1) / 2 / dpr);
  const open = await waitForState(page, (st) => ["Settings", "Sound", "Reduce motion"].every((s) => shownText(st, s)),
    "the settings window with its switches", 60000);
  // A frame drawn after the window stood still: the canvas holds the window, not the board.
  await waitForState(page, (st) => st.framesPresented > open.framesPresented && st.frame >= open.frame + 10,
    "a frame of the open window", 60000);
  const close = open.layout.controls.find((c) => c.name === "Close");
  assert.ok(close, "the window's close control is not in view");
  if (process.env.LAMPLIGHT_SHOTS_DIR) {
    mkdirSync(process.env.LAMPLIGHT_SHOTS_DIR, { recursive: true });
    await page.screenshot({ path: path.join(process.env.LAMPLIGHT_SHOTS_DIR, "settings-390x844.png") });
  }
  await context.close();
});
