// Audits the page as a phone would see it: Lighthouse 11, mobile form factor with its default
// simulated throttling, against web/serve.py. Accessibility, best practices, SEO and the
// installable-app checks do not depend on timing and must be perfect; the performance score
// and its metrics depend on the machine, so they are printed as a report, never asserted.
//
// The audit runs twice, both times with WebGL on SwiftShader. A phone composites the page on
// its GPU and hands the canvas over without copying it; so does the first audit, with the
// browser's compositor on SwiftShader too. The second keeps the compositor in software, as a
// headless browser does by default: there every frame the game draws is read back on the main
// thread, waiting for the software rasteriser, which no phone does.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import lighthouse from "lighthouse";
import { chromiumPath, startServer } from "./browser.mjs";

const rigs = [
  { name: "GPU compositing", gl: ["--use-gl=angle", "--use-angle=swiftshader"] },
  { name: "software compositing", gl: ["--use-gl=swiftshader"] },
];
let server;
const results = new Map();

// Debian's Chromium, headless, WebGL 2 on SwiftShader; resolves to { port, chrome, profile }.
function launchChromium(gl) {
  const profile = mkdtempSync(path.join(os.tmpdir(), "lamplight-lh-"));
  const args = ["--headless=new", "--remote-debugging-port=0", `--user-data-dir=${profile}`, ...gl,
    "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
    "--disable-quic", "--mute-audio", "about:blank"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // Its own process group, so that its helper processes end with it.
  const chrome = spawn(chromiumPath(), args, { stdio: ["ignore", "ignore", "pipe"], detached: true });
  return new Promise((resolve, reject) => {
    let seen = "";
    chrome.on("exit", (code) => reject(new Error(`chromium stopped (${code}): ${seen.slice(-400)}`)));
    chrome.stderr.on("data", (chunk) => {
      seen += chunk;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(seen);
      if (m) resolve({ port: Number(m[1]), chrome, profile });
    });
  });
}

// Ends the audit browser and removes its profile once it has stopped writing to it.
async function closeChromium({ chrome, profile }) {
  if (chrome.exitCode === null && chrome.signalCode === null) {
    const exited = new Promise((resolve) => chrome.once("exit", resolve));
    process.kill(-chrome.pid, "SIGTERM");
    await exited;
  }
  // A helper process still closing may write to the profile a moment longer; a folder left in
  // the temporary directory is no fault of the page, so it is reported, not failed.
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
  } catch (e) {
    console.log(`lighthouse: the browser profile ${profile} was left behind: ${e.code ?? e.message}`);
  }
}

before(async () => {
  server = await startServer();
  for (const rig of rigs) {
    const browser = await launchChromium(rig.gl);
    try {
      results.set(rig.name, await audit(browser.port, rig.name));
    } finally {
      await closeChromium(browser);
    }
  }
});

after(() => server?.stop());

async function audit(port, rigName) {
  // A run whose trace lacks a metric (the page judged not to have painted its largest element,
  // a trace cut short) scores performance null; its reasons are printed and the audit is run
  // again, up to three times, so the report has figures. The timing-free categories are read
  // from the last run either way.
  let run;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    run = await lighthouse(server.url, { port, output: "json", logLevel: "error" }, {
      extends: "lighthouse:default",
      settings: { formFactor: "mobile", onlyCategories: ["performance", "accessibility", "best-practices", "seo", "pwa"] },
    });
    if (run.lhr.categories.performance.score !== null) break;
    console.log(`lighthouse run ${attempt} (${rigName}): no performance score: ${whyNoScore(run.lhr)}`);
  }
  // LAMPLIGHT_LIGHTHOUSE_JSON=/tmp/lh.json writes /tmp/lh.<rig>.json.
  const json = process.env.LAMPLIGHT_LIGHTHOUSE_JSON;
  if (json) writeFileSync(json.replace(/(\.json)?$/, `.${rigName.split(" ")[0].toLowerCase()}.json`), run.report);
  printReport(run.lhr, rigName);
  return run.lhr;
}

// The reasons a run has no performance score: its runtime error, warnings and failed metrics.
function whyNoScore(lhr) {
  const reasons = [];
  if (lhr.runtimeError) reasons.push(`${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
  for (const w of lhr.runWarnings || []) reasons.push(w);
  for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "interactive", "speed-index"]) {
    const a = lhr.audits[id];
    if (a && a.scoreDisplayMode === "error") reasons.push(`${id}: ${a.errorMessage}`);
  }
  return reasons.join("; ") || "no reason given";
}

function printReport(lhr, rigName) {
  const a = lhr.audits;
  const ms = (id) => `${Math.round(a[id].numericValue)} ms`;
  const lines = [
    `lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, simulated throttling, ${rigName}:`,
    `  performance ${lhr.categories.performance.score}`,
    `  largest contentful paint ${ms("largest-contentful-paint")}, first contentful paint ${ms("first-contentful-paint")}`,
    `  total blocking time ${ms("total-blocking-time")}, time to interactive ${ms("interactive")}, speed index ${ms("speed-index")}`,
    `  over the wire ${Math.round(a["total-byte-weight"].numericValue / 1024)} KiB (goal: 400 KB):`,
  ];
  for (const item of a["total-byte-weight"].details.items)
    lines.push(`    ${(item.totalBytes / 1024).toFixed(1).padStart(7)} KiB  ${item.url.replace(server.url, "/")}`);
  lines.push(`  main-thread work ${ms("mainthread-work-breakdown")}:`);
  for (const item of a["mainthread-work-breakdown"].details.items)
    lines.push(`    ${item.groupLabel.padEnd(28)} ${Math.round(item.duration)} ms`);
  for (const id of ["accessibility", "best-practices", "seo", "pwa"]) lines.push(`  ${id} ${lhr.categories[id].score}`);
  console.log(lines.join("\n"));
}

// The audits of a category that did not pass, with their titles, for the failure message.
function failing(result, id) {
  return result.categories[id].auditRefs
    .map((ref) => result.audits[ref.id])
    .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== "informative")
    .map((audit) => `${audit.id}: ${audit.title}`);
}

for (const id of ["accessibility", "best-practices", "seo", "pwa"]) {
  test(`lighthouse ${id} is perfect`, () => {
    for (const [rigName, result] of results)
      assert.equal(result.categories[id].score, 1, `${rigName}:\n${failing(result, id).join("\n")}`);
  });
}
