#!/usr/bin/env bash
# The browser tests: installs the npm packages of package-lock.json (playwright-core, which
# drives Debian's chromium), runs the tests on web/dist, then measures the time to the splash.
set -euo pipefail
cd "$(dirname "$0")/../.."
npm ci --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1 tests/web/
node tests/web/splash-time.mjs
