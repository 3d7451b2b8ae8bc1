#!/usr/bin/env bash
# The browser tests: installs the npm packages of package-lock.json (playwright-core, which
# drives Debian's chromium, and lighthouse), runs the tests on web/dist (the page, its
# server, and the Lighthouse audit with its report), then measures the time to the splash.
# Nothing here needs a network once the packages are installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
npm ci --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1 tests/web/
node tests/web/splash-time.mjs
