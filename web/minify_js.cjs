// Minifies the page's script: the build's glue keeps its local names and leaves code the
// page never runs. Only local names are shortened (mangle), never properties or top-level
// names, since the page and the module reach the glue through Module["..."] and the
// module's import object. Debian's node-terser; run with NODE_PATH=/usr/share/nodejs.
// Usage: node web/minify_js.cjs IN OUT
"use strict";
const fs = require("fs");
let terser;
try {
  terser = require("terser");
} catch (e) {
  console.error("minify_js: terser missing (install Debian's node-terser; NODE_PATH=/usr/share/nodejs)");
  process.exit(1);
}
const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: node web/minify_js.cjs IN OUT");
  process.exit(2);
}
terser
  .minify(fs.readFileSync(input, "utf8"), { ecma: 2020, compress: { passes: 2 }, mangle: true })
  .then((r) => fs.writeFileSync(output, r.code))
  .catch((e) => {
    console.error(`minify_js: ${input}: ${e.message}`);
    process.exit(1);
  });
