// The browser build in headless Chromium: the page and its files, the splash and the board,
// mouse, touch and keys, saved progress across reloads, damaged saved values, offline start.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, mouseSwipe, phonePage, startServer, state, waitForState } from "./browser.mjs";

let server, browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

const onBoard = (s) => s.scene === "Main" && s.level !== null && s.tiles.length > 0 && s.canMove;
const lampAt = (s, x, y) => s.lamps.find((l) => l.myPos[0] === x && l.myPos[1] === y);

// A fresh phone page (its own storage) on the board of the level it resumes at.
async function openGame(opts) {
  const { context, page } = await phonePage(browser, opts);
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  await page.goto(server.url);
  await waitForState(page, onBoard, "the board");
  return { context, page, logs };
}

describe("the page", () => {
  test("serves the game's files with their types and a manifest with icons", async () => {
    const get = (name) => fetch(server.url + name);
    const wasm = await get("lamplight.wasm");
    assert.equal(wasm.status, 200);
    assert.equal(wasm.headers.get("content-type"), "application/wasm");
    const manifest = await (await get("manifest.webmanifest")).json();
    assert.equal(manifest.display, "fullscreen");
    const sizes = manifest.icons.map((i) => i.sizes);
    assert.ok(sizes.includes("192x192") && sizes.includes("512x512"), `icon sizes ${sizes}`);
    for (const icon of manifest.icons) {
      const png = Buffer.from(await (await get(icon.src)).arrayBuffer());
      assert.equal(png.subarray(1, 4).toString(), "PNG", icon.src);
      const [w, h] = icon.sizes.split("x").map(Number);
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [w, h], icon.src);
    }
  });

  test("the splash shows first, then gives way to the board of level 1", async () => {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url);
    const splash = await waitForState(page, (s) => s.scene !== "", "the splash", 15000);
    assert.equal(splash.scene, "Splash");
    assert.equal(splash.level, null);
    const board = await waitForState(page, onBoard, "the board");
    assert.equal(board.level, 1);
    assert.equal(board.levelText, "Level 1");
    // The canvas covers the window in device pixels.
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(size, [390 * 2, 844 * 2]);
    assert.ok(await page.evaluate(() => document.getElementById("loading").classList.contains("done")));
    await context.close();
  });
});

describe("input", () => {
  // Level 1 is "P.." with a dark lamp above its right end: one move right lights it.
  test("a mouse swipe right slides the piece to the end and lights the lamp", async () => {
    const { context, page } = await openGame();
    const before = await state(page);
    assert.deepEqual(before.player.myPos, [0, 0]);
    assert.equal(lampAt(before, 2, 1).isLit, false);
    await mouseSwipe(page, 150, 0);
    const after = await waitForState(page, (s) => !s.player.midMove && s.player.myPos[0] === 2, "the slide");
    assert.deepEqual(after.player.myPos, [2, 0]);
    await waitForState(page, (s) => lampAt(s, 2, 1).isLit, "the lamp to light");
    await context.close();
  });

  test("a swipe left, toward a cell the piece cannot enter, changes nothing", async () => {
    const { context, page } = await openGame();
    const start = (await state(page)).frame;
    await mouseSwipe(page, -150, 0);
    // A refused move shows within a few frames; 60 frames is a full second of game time.
    const s = await waitForState(page, (st) => st.frame >= start + 60, "60 frames after the swipe");
    assert.deepEqual(s.player.myPos, [0, 0]);
    assert.equal(lampAt(s, 2, 1).isLit, false);
    await context.close();
  });

  test("a touch swipe moves the piece like the mouse", async () => {
    const { context, page } = await openGame();
    const cdp = await context.newCDPSession(page);
    const touch = (type, x) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 422, id: 1 }] });
    await touch("touchStart", 195);
    for (const x of [225, 255, 285, 315]) await touch("touchMove", x);
    await touch("touchEnd");
    await waitForState(page, (s) => s.player.myPos[0] === 2 && lampAt(s, 2, 1).isLit, "the touch slide");
    await context.close();
  });

  // Web Audio may start only after a user gesture: the game's audio context resumes on the
  // first touch, and the slide, the stop and the lamp play through it.
  test("sound starts with the first touch and a move plays its sounds", async () => {
    const { context, page } = await phonePage(browser);
    await page.addInitScript(() => {
      const Base = window.AudioContext;
      window.audioContexts = [];
      window.AudioContext = class extends Base {
        constructor(...a) { super(...a); window.audioContexts.push(this); }
      };
    });
    await page.goto(server.url);
    const start = await waitForState(page, onBoard, "the board");
    assert.equal(start.sound.device, "OpenAL");
    assert.deepEqual(start.sounds, []);
    assert.deepEqual(await page.evaluate(() => window.audioContexts.map((c) => c.state)), ["suspended"],
      "the browser holds sound back until a gesture");
    const cdp = await context.newCDPSession(page);
    const touch = (type, x) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 422, id: 1 }] });
    await touch("touchStart", 195);
    for (const x of [225, 255, 285, 315]) await touch("touchMove", x);
    await touch("touchEnd");
    const lit = await waitForState(page, (s) => lampAt(s, 2, 1).isLit, "the touch slide");
    assert.deepEqual(lit.sounds.slice(0, 3), ["slide", "stop", "lampOn"]);
    await page.waitForFunction(() => window.audioContexts.length > 0 &&
      window.audioContexts.every((c) => c.state === "running"), null, { timeout: 5000 });

    // A hidden page is quiet, and comes back with sound when shown again.
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await waitForState(page, (s) => s.sound.paused, "the hidden page to hold the sound");
    await setHidden(false);
    await waitForState(page, (s) => !s.sound.paused, "the shown page to give it back");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the right arrow key moves the piece", async () => {
    const { context, page } = await openGame();
    await page.keyboard.press("ArrowRight");
    await waitForState(page, (s) => s.player.myPos[0] === 2, "the key move");
    await context.close();
  });

  // Level 42 has a transformer on (1, 1) turning the 3x3 square around it: a drag to the
  // right from it turns the square a quarter to the right, carrying its lamps along.
  test("a drag right from a transformer turns its square and the lamps take their new cells", async () => {
    const { context, page } = await openGame();
    for (let i = 1; i < 42; i++) await page.keyboard.press("n");
    const s = await waitForState(page, (st) => st.level === 42 && st.transformers.length === 1, "level 42");
    const lamps = (st) => st.lamps.map((l) => l.myPos.join(",")).sort();
    assert.deepEqual(lamps(s), ["0,2", "1,1", "1,2", "3,2"]);
    const { width, height } = page.viewportSize();
    const [vx, vy] = s.transformers[0].viewport;
    const x = vx * width, y = (1 - vy) * height;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 60, y, { steps: 4 });
    await page.mouse.move(x + 120, y, { steps: 4 });
    await page.mouse.up();
    const turned = await waitForState(page, (st) => lamps(st).join() === "1,1,2,1,2,2,3,2", "the turn");
    // The piece was outside the square and the turn is not a swipe: it stays put.
    assert.deepEqual(turned.player.myPos, [3, 1]);
    await context.close();
  });
});

describe("saved progress", () => {
  test("completing level 1 survives a reload: the game resumes at level 2", async () => {
    const { context, page } = await openGame();
    await mouseSwipe(page, 150, 0);
    await waitForState(page, (s) => s.screens.levelComplete, "the level-complete screen");
    assert.equal((await state(page)).saved.lastLevel, 2);
    const { width, height } = page.viewportSize();
    await page.mouse.click(width / 2, height / 2);
    await waitForState(page, (s) => s.level === 2, "level 2");
    await page.reload();
    const resumed = await waitForState(page, onBoard, "the board after the reload");
    assert.equal(resumed.level, 2);
    assert.equal(resumed.levelText, "Level 2");
    assert.equal(resumed.saved.lastLevel, 2);
    await context.close();
  });

  // Damaged values: a warning, the defaults, and the text kept aside under a key of its own.
  const damaged = [
    { name: "text that is not a record", key: "/lamplight/save.db:PlayerData", value: "garbage" },
    { name: "a record whose checksum fails", key: "/lamplight/save.db:PlayerData", value: "PlayerData:0101020c00000000000000" },
    { name: "a preference that is not a number", key: "/lamplight/prefs.db:didRate", value: "lots" },
  ];
  for (const c of damaged) {
    test(`a damaged saved value (${c.name}) is set aside and the game starts`, async () => {
      const { context, page } = await openGame();
      await page.evaluate(([k, v]) => localStorage.setItem(k, v), [c.key, c.value]);
      const logs = [];
      page.on("console", (m) => logs.push(m.text()));
      await page.reload();
      const s = await waitForState(page, onBoard, "the board after the reload");
      assert.equal(s.level, 1);
      assert.ok(logs.some((l) => l.startsWith("[warning]") && l.includes(c.key.split(":")[1])), logs.join("\n"));
      const kept = await page.evaluate((k) => {
        const [store, key] = k.split(":");
        return Object.keys(localStorage).filter((n) => n.startsWith(`${store}.damaged:${key}:`)).map((n) => localStorage.getItem(n));
      }, c.key);
      assert.equal(kept.length, 1);
      assert.ok(kept[0].endsWith("\n" + c.value), kept[0]);
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), c.key), null);
      await context.close();
    });
  }
});

describe("storage that throws", () => {
  test("a saved value that cannot be read is logged and the game starts at level 1", async () => {
    const { context, page } = await phonePage(browser);
    await page.addInitScript(() => {
      Storage.prototype.getItem = function () {
        throw new Error("storage read refused");
      };
    });
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    await page.goto(server.url);
    const s = await waitForState(page, onBoard, "the board");
    assert.equal(s.level, 1);
    assert.ok(
      logs.some((l) => l.startsWith("[warning]") && l.includes("cannot read") && l.includes("storage read refused")),
      logs.join("\n"),
    );
    await context.close();
  });
});

describe("offline", () => {
  test("after the first visit the service worker starts the game without a network", async () => {
    const { context, page } = await openGame();
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      // Done once the worker has put every file in its cache.
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith("lamplight-")));
      for (const f of ["lamplight.wasm", "lamplight.data", "lamplight.js", "index.html"])
        if (!(await cache.match(f))) throw new Error(`${f} not cached`);
    });
    await context.setOffline(true);
    await page.reload();
    const s = await waitForState(page, onBoard, "the board offline");
    assert.equal(s.level, 1);
    await context.close();
  });
});
