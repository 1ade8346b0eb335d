// Writes the pronunciation source that quorvel_dictgen reads, from the npm
// packages "pinyin-pro" (MIT), "@pinyin-pro/data" (ISC) and "pinyin" (MIT):
//
//   node export_source.js <pinyin-pro folder> <@pinyin-pro/data folder> <pinyin folder> <own phrases.tsv> <output.tsv>
//
// Output lines, tab-separated, readings tone-marked:
//   一<TAB>yī yí yì        a character and its readings, the most used first
//   银行<TAB>yín háng      a phrase and the reading of each of its characters
// Characters come from pinyin-pro; the rare ones it lacks keep the readings of
// "pinyin" (in that package's order, which is not by use). Phrases come from
// the word list of @pinyin-pro/data (its own readings), then
// from pinyin-pro's built-in phrase tables (as pinyin-pro reads them), then from
// our own list; a later source replaces an earlier one's reading of the same phrase.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [proDir, dataDir, olderDir, ownPhrases, output] = process.argv.slice(2);
if (!output) {
  console.error("usage: node export_source.js <pinyin-pro> <@pinyin-pro/data> <pinyin> <own phrases.tsv> <output.tsv>");
  process.exit(2);
}

// pinyin-pro keeps its phrase tables private; they pass through Object.keys
// when the module builds its matchers, which is where we see them.
const seen = [];
const sandbox = { exports: {}, console };
sandbox.module = { exports: sandbox.exports };
vm.createContext(sandbox);
vm.runInContext(
  "const __keys = Object.keys; Object.keys = function (o) { __seenTables(o); return __keys(o); };",
  Object.assign(sandbox, { __seenTables: (o) => seen.push(o) }));
vm.runInContext(fs.readFileSync(path.join(proDir, "dist/index.js"), "utf8"), sandbox);
const { pinyin } = sandbox.module.exports;
if (typeof pinyin !== "function") {
  console.error("pinyin-pro did not load from " + proDir);
  process.exit(1);
}

const isHan = (text) => /^\p{Script=Han}+$/u.test(text);
const codePoints = (text) => Array.from(text);
const lines = [];

// Characters: every code point pinyin-pro has a reading for, readings in its order.
const ranges = [[0x3007, 0x3007], [0x3400, 0x4dbf], [0x4e00, 0x9fff], [0xf900, 0xfaff], [0x20000, 0x323af]];
const listed = new Set();
for (const [first, last] of ranges) {
  for (let c = first; c <= last; ++c) {
    const ch = String.fromCodePoint(c);
    const readings = pinyin(ch, { multiple: true, type: "array" });
    if (readings.length === 0 || readings[0] === ch) continue;
    lines.push(ch + "\t" + readings.join(" "));
    listed.add(c);
  }
}
const characters = listed.size;
let older = 0;
const olderReadings = require(path.resolve(olderDir, "data/dict-zi.js"));
for (const key of Object.keys(olderReadings)) {
  const c = Number(key);
  if (listed.has(c) || typeof olderReadings[key] !== "string") continue;
  lines.push(String.fromCodePoint(c) + "\t" + olderReadings[key].split(",").join(" "));
  ++older;
}

const phrases = new Map();
const data = JSON.parse(fs.readFileSync(path.join(dataDir, "json/modern.json"), "utf8"));
for (const [word, entry] of Object.entries(data)) {
  if (codePoints(word).length >= 2 && isHan(word)) phrases.set(word, entry[0]);
}
let builtIn = 0;
for (const table of seen) {
  if (table === null || typeof table !== "object") continue;
  for (const word of Object.keys(table)) {
    if (codePoints(word).length < 2 || !isHan(word) || typeof table[word] !== "string") continue;
    phrases.set(word, pinyin(word, { type: "array" }).join(" "));
    ++builtIn;
  }
}
for (const line of fs.readFileSync(ownPhrases, "utf8").split("\n")) {
  const [word, reading] = line.split("\t");
  if (!line.startsWith("#") && word && reading) phrases.set(word, reading.trim());
}
for (const [word, reading] of phrases) lines.push(word + "\t" + reading);

fs.writeFileSync(output, lines.join("\n") + "\n");
console.log(`characters: ${characters} from pinyin-pro, ${older} more from pinyin; ` +
            `phrases: ${phrases.size} (${builtIn} from pinyin-pro's tables)`);
