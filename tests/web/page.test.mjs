// The browser build in headless Chromium: the page and its files, the splash and the board,
// mouse, touch and keys, saved progress across reloads, damaged saved values, offline start.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { closeServerAndBrowser, distDir, distName, mouseSwipe, openServerAndBrowser, phonePage, state, waitForState } from "./browser.mjs";

let server, browser;
before(async () => ({ server, browser } = await openServerAndBrowser()));
after(() => closeServerAndBrowser(server, browser));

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
    const wasm = await get(distName("lamplight.wasm"));
    assert.equal(wasm.status, 200);
    assert.equal(wasm.headers.get("content-type"), "application/wasm");
    assert.equal(Buffer.from(await wasm.arrayBuffer()).subarray(0, 4).toString("latin1"), "\0asm");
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

  // The canvas gets its WebGL context while the page is parsed; opaque, it would show black
  // behind the loading screen until the game draws.
  test("while the game downloads, the loading screen stands on the page's background", async () => {
    const { context, page } = await phonePage(browser);
    await page.route(/\.wasm$/, () => {});  // never answered: the page stays on its loader
    await page.goto(server.url);
    await page.locator("#status").waitFor();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.ok(await page.evaluate(() => !document.getElementById("loading").classList.contains("done")));
    for (const [x, y] of [[4, 4], [195, 80], [380, 830]]) {
      const [r, g, b] = await pixelAt(page, x, y);
      assert.ok(Math.abs(r - 0x17) <= 3 && Math.abs(g - 0x1c) <= 3 && Math.abs(b - 0x30) <= 3, `(${x}, ${y}) is ${r},${g},${b}`);
    }
    await context.close();
  });
});

// A context the browser loses before the game starts (a GPU process still setting up) is
// given back; the game waits for it instead of failing on a lost context.
test("a WebGL context lost before the game starts is waited for, and the game then starts", async () => {
  const { context, page } = await phonePage(browser);
  let release;
  const held = new Promise((r) => (release = r));
  await page.route(/\.wasm$/, async (route) => { await held; await route.continue(); });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(server.url);
  await page.locator("#status").waitFor();
  await page.evaluate(() => { window.lost = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context"); window.lost.loseContext(); });
  release();
  await page.waitForFunction(() => Module.waitsForContext === true, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.lamplightStarted === true), false, "the game waits");
  await page.evaluate(() => window.lost.restoreContext());
  const board = await waitForState(page, onBoard, "the board");
  assert.equal(board.level, 1);
  assert.deepEqual(errors, []);
  await context.close();
});

// The colour of one CSS pixel of the page as shown: a 1x1 screenshot, whose single pixel is
// stored as it is whatever the row's filter.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, scale: "css" });
  const idat = [];
  let colourType = 0;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    if (type === "IHDR") colourType = png[at + 8 + 9];
    if (type === "IDAT") idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  assert.ok(colourType === 2 || colourType === 6, `colour type ${colourType}`);
  return [...zlib.inflateSync(Buffer.concat(idat)).subarray(1, 4)];
}

// Raw HTTP (fetch would decode): what the server sends for each Accept-Encoding, and how
// long a browser may keep it.
function rawGet(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.get(server.url + path, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
  });
}

describe("the server", () => {
  test("sends brotli, gzip or the plain file as Accept-Encoding allows, with the file's type", async () => {
    const wasm = distName("lamplight.wasm");
    const plain = readFileSync(path.join(distDir, wasm));
    const cases = [
      { accept: "gzip, deflate, br", encoding: "br", decode: zlib.brotliDecompressSync },
      { accept: "gzip", encoding: "gzip", decode: zlib.gunzipSync },
      { accept: "br;q=0, gzip;q=0.5", encoding: "gzip", decode: zlib.gunzipSync },
      { accept: "", encoding: undefined, decode: (b) => b },
      { accept: "identity", encoding: undefined, decode: (b) => b },
    ];
    for (const c of cases) {
      const res = await rawGet(wasm, { "accept-encoding": c.accept });
      assert.equal(res.status, 200, c.accept);
      assert.equal(res.headers["content-encoding"], c.encoding, c.accept);
      assert.equal(res.headers["content-type"], "application/wasm", c.accept);
      assert.equal(res.headers.vary, "Accept-Encoding");
      assert.ok(c.decode(res.body).equals(plain), `${c.accept}: the body decodes to the file`);
    }
  });

  test("hashed names are kept for good; the page, manifest and worker are revalidated", async () => {
    const names = ["lamplight.js", "lamplight.wasm", "lamplight.data", "icon-192.png"].map(distName);
    for (const name of names)
      assert.equal((await rawGet(name)).headers["cache-control"], "public, max-age=31536000, immutable", name);
    for (const name of ["", "index.html", "manifest.webmanifest", "sw.js"]) {
      const first = await rawGet(name, { "accept-encoding": "gzip" });
      assert.equal(first.headers["cache-control"], "no-cache", name);
      const again = await rawGet(name, { "accept-encoding": "gzip", "if-none-match": first.headers.etag });
      assert.equal(again.status, 304, name);
      assert.equal(again.body.length, 0, name);
    }
  });

  test("the page refers to this build's hashed files only; unknown and compressed-copy names are not found", async () => {
    const html = (await rawGet("")).body.toString();
    for (const name of ["lamplight.js", "lamplight.wasm", "lamplight.data"]) {
      assert.ok(html.includes(`"${distName(name)}"`), `${name} by its hashed name`);
      assert.ok(!html.includes(`"${name}"`), `${name} not by its plain name`);
    }
    const worker = (await rawGet("sw.js")).body.toString();
    for (const name of ["lamplight.js", "lamplight.wasm", "lamplight.data", "icon-192.png"])
      assert.ok(worker.includes(`"${distName(name)}"`), `the worker caches ${name} by its hashed name`);
    for (const name of ["lamplight.wasm", distName("lamplight.wasm") + ".br", "../README.md", "nothing.js"])
      assert.equal((await rawGet(name)).status, 404, name);
  });
});

describe("the size report", () => {
  const report = (budget) => spawnSync(path.join(distDir, "../size.sh"), [distDir],
    { encoding: "utf8", env: { ...process.env, ...(budget ? { LL_WEB_BUDGET: String(budget) } : {}) } });

  test("sums what a first visit fetches, as sent, and fails past the budget", () => {
    const ok = report();
    assert.equal(ok.status, 0, ok.stderr);
    // The worker's files and the worker itself, each as its precompressed gzip copy, or as
    // it is when compressing would not make it smaller (the icons).
    const worker = readFileSync(path.join(distDir, "sw.js"), "utf8");
    const files = JSON.parse(/^const FILES = (\[.*\]);$/m.exec(worker)[1]).map((f) => (f === "./" ? "index.html" : f));
    const gz = (f) => {
      const copy = path.join(distDir, f + ".gz");
      return existsSync(copy) ? readFileSync(copy).length : readFileSync(path.join(distDir, f)).length;
    };
    const expected = [...new Set([...files, "sw.js"])].reduce((sum, f) => sum + gz(f), 0);
    const total = Number(/a first visit loads (\d+) bytes gzipped/.exec(ok.stdout)[1]);
    assert.equal(total, expected);
    assert.ok(total <= 400000, `${total} bytes`);  // the budget size.sh enforces
    const over = report(total - 1);
    assert.equal(over.status, 1);
    assert.match(over.stderr, /1 bytes over its budget/);
  });
});

describe("the scenes the page ships", () => {
  const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
  const minify = (text) => {
    const dir = mkdtempSync(path.join(os.tmpdir(), "lamplight-json-"));
    try {
      writeFileSync(path.join(dir, "in.json"), text);
      const run = spawnSync("/usr/bin/python3", [path.join(repo, "web/minify_json.py"), path.join(dir, "in.json"),
        path.join(dir, "out", "in.json")], { encoding: "utf8" });
      const out = path.join(dir, "out", "in.json");
      return { status: run.status, stderr: run.stderr, text: existsSync(out) ? readFileSync(out, "utf8") : null };
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  };

  test("lose the whitespace between tokens and keep every string as written", () => {
    const cases = [
      ['{ "a" : 1,\n\t"b" : [ 1.50, -2e3 ] }', '{"a":1,"b":[1.50,-2e3]}'],
      ['{ "text": "Swipe to slide.  Light every lamp." }', '{"text":"Swipe to slide.  Light every lamp."}'],
      ['[ "say \\"hi\\" ", "a\\\\", " b" ]', '["say \\"hi\\" ","a\\\\"," b"]'],
      ['{ "\\u00e9 t": "\u00e9 \\n x" }', '{"\\u00e9 t":"\u00e9 \\n x"}'],
      ["\r\n[ ]\r\n", "[]"],
    ];
    for (const [input, want] of cases) {
      const r = minify(input);
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.text, want, input);
    }
  });

  test("stop the build on a damaged file, naming where", () => {
    const r = minify('{ "a": 1,\n  "b": }');
    assert.notEqual(r.status, 0);
    assert.match(r.stderr, /in\.json: line 2 column/);
    assert.equal(r.text, null);
  });

  test("are the files of the page's data, minified", () => {
    // The script lists where each packed file lies in the .data file.
    const script = readFileSync(path.join(distDir, distName("lamplight.js")), "utf8");
    const data = readFileSync(path.join(distDir, distName("lamplight.data")));
    const scenes = path.join(repo, "assets/scenes");
    const names = readdirSync(scenes).filter((f) => f.endsWith(".json"));
    assert.ok(names.includes("Main.json"), names.join());
    for (const name of names) {
      const m = new RegExp(`"?filename"?:"/resources/Scenes/${name.replace(".", "\\.")}","?start"?:(\\d+),"?end"?:(\\d+)`).exec(script);
      assert.ok(m, `${name} is not in the page's data`);
      const shipped = data.subarray(Number(m[1]), Number(m[2])).toString("utf8");
      assert.equal(shipped, minify(readFileSync(path.join(scenes, name), "utf8")).text, name);
    }
  });
});

describe("browsers that cannot run the game", () => {
  const cases = [
    { name: "without WebAssembly", hide: "WebAssembly", text: "needs a browser with WebAssembly" },
    { name: "without WebGL 2", hide: "WebGL2RenderingContext", text: "needs a browser with WebGL 2" },
  ];
  for (const c of cases) {
    test(`a browser ${c.name} gets a message instead of a blank page`, async () => {
      const { context, page } = await phonePage(browser);
      await page.addInitScript((name) => { delete window[name]; }, c.hide);
      await page.goto(server.url);
      await page.waitForLoadState("load");
      const text = await page.locator("#loading").innerText();
      assert.ok(text.includes(c.text), text);
      assert.ok(await page.locator("#loading").isVisible());
      assert.equal(await page.locator("script[src]").count(), 0, "the game's script is not started");
      await context.close();
    });
  }

  test("with scripts off the page says what to do", async () => {
    const { context, page } = await phonePage(browser, { javaScriptEnabled: false });
    await page.goto(server.url);
    const text = await page.locator("#loading").innerText();
    assert.ok(text.includes("allow JavaScript"), text);
    await context.close();
  });

  test("the canvas takes every gesture; the page itself may still be zoomed", async () => {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("canvas")).touchAction), "none");
    const viewport = await page.getAttribute('meta[name="viewport"]', "content");
    assert.ok(!/user-scalable\s*=\s*no|maximum-scale/.test(viewport), viewport);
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

  // Web Audio may start only after a user gesture: the game opens its audio device on the
  // first touch, and the slide, the stop and the lamp play through it.
  test("sound starts with the first touch and a move plays its sounds", async () => {
    const { context, page } = await phonePage(browser);
    await page.addInitScript(() => {
      const Base = window.AudioContext;
      window.audioContexts = [];
      // A phone holds a new audio context until a gesture; this headless browser may not, so
      // each context starts held, as a phone's would, and only the page's own resume runs it.
      window.AudioContext = class extends Base {
        constructor(...a) { super(...a); this.suspend(); window.audioContexts.push(this); }
      };
    });
    await page.goto(server.url);
    const start = await waitForState(page, onBoard, "the board");
    assert.equal(start.sound.device, "silent", "no audio device before a gesture");
    assert.deepEqual(start.sounds, []);
    assert.deepEqual(await page.evaluate(() => window.audioContexts.length), 0,
      "no audio context is made before a gesture");
    const cdp = await context.newCDPSession(page);
    const touch = (type, x) => cdp.send("Input.dispatchTouchEvent",
      { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 422, id: 1 }] });
    await touch("touchStart", 195);
    for (const x of [225, 255, 285, 315]) await touch("touchMove", x);
    await touch("touchEnd");
    const lit = await waitForState(page, (s) => lampAt(s, 2, 1).isLit, "the touch slide");
    assert.equal(lit.sound.device, "OpenAL");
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

describe("player features", () => {
  test("storage written before best results existed loads with its values", async () => {
    const { context, page } = await openGame();
    // What the game wrote before: level 3 to resume at, adverts removed, vibration off, rated.
    await page.evaluate(() => {
      localStorage.setItem("/lamplight/save.db:PlayerData", "PlayerData:0101000203000000cd288a67");
      localStorage.setItem("/lamplight/save.db:Vibrate", "bool:010100648298e7");
      localStorage.setItem("/lamplight/prefs.db:didRate", "1");
    });
    await page.reload();
    const s = await waitForState(page, onBoard, "the board after the reload");
    assert.equal(s.level, 3);
    assert.deepEqual([s.saved.lastLevel, s.saved.showAds, s.saved.Vibrate, s.saved.didRate], [3, false, false, 1]);
    assert.equal(s.vibrate, false);
    assert.equal(s.didRate, true);
    assert.deepEqual(s.saved.bestResults, {});
    await context.close();
  });

  test("the daily puzzle of a fixed date is the native game's board", async () => {
    const { context, page } = await openGame();
    const expected = readFileSync(new URL("../game/fixtures/daily-20261224.txt", import.meta.url), "utf8");
    assert.equal(await page.evaluate(() => Module.lamplightDailyBoard(20261224)), expected);
    await context.close();
  });

  test("a level completed in par earns three stars and is kept as the best result", async () => {
    const { context, page } = await openGame();
    const start = await state(page);
    assert.deepEqual([start.moves, start.par, start.undoAvailable], [0, 1, false]);
    await page.keyboard.press("KeyH");
    assert.equal((await waitForState(page, (s) => s.hint !== null, "a hint")).hint, "right");
    await page.keyboard.press("ArrowRight");
    const done = await waitForState(page, (s) => s.stars !== null, "the stars");
    assert.equal(done.stars, 3);
    assert.deepEqual(done.saved.bestResults["1"], { moves: 1, stars: 3, hints: 1 });
    await context.close();
  });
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
    await page.evaluate(async (files) => {
      await navigator.serviceWorker.ready;
      // Done once the worker has put every file in its cache.
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith("lamplight-")));
      for (const f of files) if (!(await cache.match(f))) throw new Error(`${f} not cached`);
    }, ["lamplight.wasm", "lamplight.data", "lamplight.js"].map(distName).concat(["index.html"]));
    await context.setOffline(true);
    await page.reload();
    const s = await waitForState(page, onBoard, "the board offline");
    assert.equal(s.level, 1);
    await context.close();
  });
});
