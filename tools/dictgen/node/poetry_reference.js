// Samples classical poems from the npm package "chinese-poetry" and reads them
// with "pinyin-pro", the reference that quorvel_pinyin_agreement compares with:
//
//   node poetry_reference.js <chinese-poetry dist folder> <pinyin-pro folder> <characters> <corpus.txt> <reference.txt>
//
// The sample takes every k-th poem of the Song ci and the Tang poems in simplified
// characters, in file order, until it holds about <characters> Han characters.
// corpus.txt holds one poem per line; reference.txt the same line as one
// tab-separated toneless syllable per code point ("" where pinyin-pro gives no
// reading, "v" for ü).
"use strict";
const fs = require("fs");
const path = require("path");

const [poetryDir, proDir, wanted, corpusPath, referencePath] = process.argv.slice(2);
if (!referencePath) {
  console.error("usage: node poetry_reference.js <chinese-poetry dist> <pinyin-pro> <characters> <corpus.txt> <reference.txt>");
  process.exit(2);
}
const { pinyin } = require(path.resolve(proDir, "dist/index.js"));

const files = [path.join(poetryDir, "shuimotangshi/shuimotangshi.json")];
const ciDir = path.join(poetryDir, "songci");
const ciFiles = fs.readdirSync(ciDir).filter((f) => /^ci\.song\.\d+\.json$/.test(f));
ciFiles.sort((a, b) => Number(a.split(".")[2]) - Number(b.split(".")[2]));
files.push(...ciFiles.map((f) => path.join(ciDir, f)));

const poems = [];
for (const file of files) {
  for (const poem of JSON.parse(fs.readFileSync(file, "utf8"))) {
    if (Array.isArray(poem.paragraphs)) poems.push(poem.paragraphs.join(""));
  }
}
const isHan = (c) => /\p{Script=Han}/u.test(c);
const hanCount = (text) => Array.from(text).filter(isHan).length;
const total = poems.reduce((sum, poem) => sum + hanCount(poem), 0);
const step = Math.max(1, Math.floor(total / Number(wanted)));

const toneless = (reading) => reading.normalize("NFD").replace(/u\u0308/g, "v").replace(/[\u0300-\u036f]/g, "");
const corpus = [];
const reference = [];
let sampled = 0;
for (let i = 0; i < poems.length && sampled < Number(wanted); i += step) {
  const characters = Array.from(poems[i]);
  const readings = pinyin(poems[i], { type: "array" });
  if (readings.length !== characters.length) continue;  // pinyin-pro merged or split a character
  corpus.push(poems[i]);
  reference.push(readings.map((r, k) => (r === characters[k] || !isHan(characters[k]) ? "" : toneless(r))).join("\t"));
  sampled += hanCount(poems[i]);
}
fs.writeFileSync(corpusPath, corpus.join("\n") + "\n");
fs.writeFileSync(referencePath, reference.join("\n") + "\n");
console.log(`sample: ${corpus.length} of ${poems.length} poems, ${sampled} Han characters`);
