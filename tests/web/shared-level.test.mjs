// Shared levels in the browser build: a code in the page address opens its board in play
// mode with its par; a damaged one shows its message over the player's own level.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, phonePage, startServer, state, waitForState } from "./browser.mjs";

let server, browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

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
    const s = await waitForState(page, (st) => onBoard(st) && st.shared?.playing, "the shared board");
    assert.equal(s.levelText, "Shared level");
    assert.equal(s.par, 3);
    assert.equal(s.level, 1, "the player's own level number stays");
    assert.deepEqual(s.lamps.map((l) => l.myPos.join(",")).sort(), ["0,2", "1,1", "1,2", "3,2"]);
    assert.deepEqual(s.transformers.map((t) => t.myPos), [[1, 1]]);
    assert.deepEqual(s.player.myPos, [3, 1]);

    // The same board as level 42 opened by number on the same page.
    for (let i = 1; i < 42; i++) await page.keyboard.press("n");
    const own = await waitForState(page, (st) => st.level === 42 && !st.shared.playing && st.transformers.length === 1,
      "level 42");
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
});
