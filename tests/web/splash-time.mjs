// Measures the time from navigation to the splash's first frame on screen, on a first visit
// (nothing cached) and on a later one (the service worker's cache). A report, not a test.
import { launchBrowser, phonePage, startServer } from "./browser.mjs";

const runs = Number(process.env.SPLASH_RUNS || 5);
const server = await startServer();
const browser = await launchBrowser();
const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.firstFrameAt, null, { timeout: 30000 })
  .then((h) => h.jsonValue());
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  const cold = [], warm = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await phonePage(browser);
    await page.goto(server.url);
    cold.push(await firstFrame(page));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    warm.push(await firstFrame(page));
    await context.close();
  }
  const fmt = (v) => `median ${median(v).toFixed(0)} ms, max ${Math.max(...v).toFixed(0)} ms`;
  console.log(`splash on screen after navigation (${runs} runs, headless Chromium, SwiftShader): ` +
    `first visit ${fmt(cold)} (target 600 ms); from the offline cache ${fmt(warm)} (target 350 ms)`);
} finally {
  await browser.close();
  server.stop();
}
