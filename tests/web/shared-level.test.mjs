// Shared levels in the browser build: a code in the page address opens its board in play
// mode with its par; a damaged one shows its message over the player's own level.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { closeServerAndBrowser, openServerAndBrowser, phonePage, state, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

// Level 42 ("o*.*" / ".o.P" / "__._", a transformer on (1, 1), 3 moves) as the level tool
// encodes it; the native tests open every shipped level's code the same way.
const level42 = "BjgOM2WYWlIiAAAj_Q1";
const onBoard = (s) => s.scene === "Main" && s.tiles.length > 0;
const board = (s) => ({
  tiles: s.tiles.map((t) => [t.myPos, t.present, t.isBlocker]),
  lamps: s.lamps.map((l) => [l.myPos, l.isLit]),
  transformers: s.transformers.map((t) => [t.myPos, t.reach]),
  ball: s.player.myPos,
});

describe("a level code in the page address", () => {
  test("opens the same board as the level itself, with its par, and shares it back", async () => {
    const { context, page } = await phonePage(browser);
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    await page.goto(server.url + "#level=" + level42);
    const built = await waitForState(page, (st) => onBoard(st) && st.shared?.playing, "the shared board");
    // The lamps take their cells in their first frame.
    const s = await waitForState(page, (st) => st.frame >= built.frame + 3, "a few frames on the board");
    assert.equal(s.levelText, "Shared level");
    assert.equal(s.par, 3);
    assert.equal(s.level, 1, "the player's own level number stays");
    assert.deepEqual(s.lamps.map((l) => l.myPos.join(",")).sort(), ["0,2", "1,1", "1,2", "3,2"]);
    assert.deepEqual(s.transformers.map((t) => t.myPos), [[1, 1]]);
    assert.deepEqual(s.player.myPos, [3, 1]);

    // Share: the first touch takes the title away, then the HUD's button (its box is in
    // device pixels, the page's clicks in CSS pixels).
    const { width, height } = page.viewportSize();
    await page.mouse.click(width / 2, height / 2);
    const hud = await waitForState(page, (st) => st.layout.controls.some((c) => c.name === "ShareButton"), "Share");
    const box = hud.layout.controls.find((c) => c.name === "ShareButton").box;
    const ratio = hud.layout.screen[0] / width;
    await page.mouse.click((box[0] + box[2]) / 2 / ratio, (box[1] + box[3]) / 2 / ratio);
    const sharedState = await waitForState(page, (st) => st.shared.levelCode !== "", "the shared code");
    assert.equal(sharedState.shared.levelCode, level42);
    assert.ok(logs.some((l) => l.includes("Level code : " + level42)), "printed");

    // The same board as level 42 opened by number on the same page.
    for (let i = 1; i < 42; i++) await page.keyboard.press("n");
    const at42 = await waitForState(page, (st) => st.level === 42 && !st.shared.playing && st.transformers.length === 1,
      "level 42");
    const own = await waitForState(page, (st) => st.frame >= at42.frame + 3, "a few frames on level 42");
    assert.deepEqual(board(own), board(s));
    await context.close();
  });

  test("a damaged code shows its message and opens nothing", async () => {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url + "#level=" + level42.slice(0, -2));
    const s = await waitForState(page, (st) => onBoard(st) && st.shared?.message, "the message");
    assert.equal(s.shared.message, "This level code is damaged or cut short.");
    assert.equal(s.shared.playing, false);
    assert.equal(s.levelText, "Level 1");
    assert.ok(s.layout.texts.some((t) => t.text.startsWith("This level code is damaged")), "on screen");
    await context.close();
  });

  test("a new code in the address of an open page opens its level", async () => {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url);
    await waitForState(page, (st) => onBoard(st) && st.level === 1 && st.canMove, "level 1");
    await page.evaluate((code) => { window.location.hash = "level=" + code; }, level42);
    const s = await waitForState(page, (st) => st.shared?.playing, "the shared board");
    assert.deepEqual(s.transformers.map((t) => t.myPos), [[1, 1]]);
    assert.equal(s.par, 3);
    await context.close();
  });
});
