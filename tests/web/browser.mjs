// Shared by the browser tests: serves web/dist on a free loopback port and opens headless
// Chromium (Debian's, through playwright-core) with WebGL 2 on SwiftShader.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const distDir = process.env.LAMPLIGHT_WEB_DIST || path.join(root, "web/dist");

// The name a file of the build carries in web/dist: "lamplight.wasm" is there as
// lamplight.<content hash>.wasm.
export function distName(name) {
  const dot = name.indexOf(".");
  const pattern = new RegExp(`^${name.slice(0, dot)}\\.[0-9a-f]{12}${name.slice(dot).replace(".", "\\.")}$`);
  const found = readdirSync(distDir).filter((f) => pattern.test(f));
  if (found.length !== 1) throw new Error(`${name}: ${found.length} hashed files in ${distDir}`);
  return found[0];
}

// Chromium from LAMPLIGHT_CHROMIUM or the PATH (Debian installs /usr/bin/chromium).
export function chromiumPath() {
  if (process.env.LAMPLIGHT_CHROMIUM) return process.env.LAMPLIGHT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* not this one */ }
  }
  throw new Error("no Chromium found: install Debian's chromium or set LAMPLIGHT_CHROMIUM");
}

// Starts web/serve.py on an OS-chosen loopback port; resolves to { url, stop }.
export function startServer() {
  if (!existsSync(path.join(distDir, "index.html")))
    throw new Error(`${distDir}/index.html missing: run make web-build first`);
  const port = 20000 + Math.floor(Math.random() * 20000);
  const child = spawn("python3", [path.join(root, "web/serve.py"), distDir, "--host", "127.0.0.1", "--port", String(port), "--quiet"],
    { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill(); reject(new Error("the page server did not start")); }, 10000);
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`the page server stopped (${code})`)); });
    child.stdout.once("data", () => {
      clearTimeout(timer);
      resolve({ url: `http://127.0.0.1:${port}/`, stop: () => child.kill() });
    });
  });
}

export async function launchBrowser() {
  const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--disable-background-timer-throttling", "--disable-renderer-backgrounding"];
  // The sandbox cannot run as root; it stays on for everyone else.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A phone-sized page with touch.
export async function phonePage(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
    hasTouch: true, isMobile: false, ...options });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  return { context, page };
}

// The game's state as the headless runner dumps it (null before the game runs).
export async function state(page) {
  return page.evaluate(() => (window.Module && Module.lamplightState ? Module.lamplightState() : null));
}

// Waits until pred(state) holds, polling the page; throws with the last state on timeout.
export async function waitForState(page, pred, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last && pred(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 800)}`);
}

// A drag with the mouse from the middle of the page along (dx, dy) in CSS pixels.
export async function mouseSwipe(page, dx, dy) {
  const { width, height } = page.viewportSize();
  const x = width / 2, y = height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx * 0.5, y + dy * 0.5, { steps: 4 });
  await page.mouse.move(x + dx, y + dy, { steps: 4 });
  await page.mouse.up();
}

// The page's server and a browser for one test file, opened before its tests and closed
// after them.
export async function openServerAndBrowser() {
  const server = await startServer();
  return { server, browser: await launchBrowser() };
}
export async function closeServerAndBrowser(server, browser) {
  await browser?.close();
  server?.stop();
}
