// The index page of a million entries in headless Chromium works whole: every file counted, the big folder to its last row, searches against trevik-list's.
// Run by scripts/check-index-in-browsers.sh: TREVIK_LIST, TREVIK_BENCH_TREE (bench/make_tree.cpp), TREVIK_NODE_MODULES, CHROMIUM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.env.TREVIK_NODE_MODULES, '/'));
const puppeteer = require('puppeteer-core');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trevik-index-million-'));
const tree = path.join(work, 'tree');
const ENTRIES = 1000000, BIG = 100000;

const run = (program, args) =>
  execFileSync(program, args, { env: { ...process.env, LC_ALL: 'C.UTF-8' }, maxBuffer: 1 << 28 });
// The entries that trevik-list's own matcher finds for `pattern`, counted.
function countOf(pattern) {
  const found = run(process.env.TREVIK_LIST, ['-q', '-s', '-0', '--stdout', '-p', pattern, tree + '/']);
  let count = 0;
  for (const byte of found) if (byte === 0) count++;
  return count;
}

let browser, page;
before(async () => {
  run(process.env.TREVIK_BENCH_TREE, ['--files', String(ENTRIES - BIG), '--folders', '50000', '--facts', tree]);
  run(process.env.TREVIK_BENCH_TREE, ['--files', String(BIG), '--folders', '1', '--seed', '5', path.join(tree, 'big')]);
  run(process.env.TREVIK_LIST, ['-q', '-s', '--index', '-b', path.join(work, 'list'), tree + '/']);
  fs.mkdirSync(path.join(work, 'home'));
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
    userDataDir: path.join(work, 'home/profile'),
    env: { ...process.env, HOME: path.join(work, 'home') },
    protocolTimeout: 600000,
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto('file://' + path.join(work, 'list.index.html'), { timeout: 600000 });
  await page.waitForSelector('html[data-loaded="true"]', { timeout: 600000 });
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const number = (text) => Number(text.split(' ')[0].replace(/,/g, ''));
// Keys to the end of the list shown: the virtual list draws its last row and focuses its link.
async function toTheLastRow() {
  await page.focus('#rows a[tabindex="0"]');
  await page.keyboard.press('End');
  return page.evaluate(() => ({
    index: document.activeElement.closest('[role="row"]').getAttribute('aria-rowindex'),
    href: document.activeElement.href,
  }));
}

test('every file is counted, at the target and summed over its folders', async () => {
  const counts = await page.$$eval('[role="treeitem"]', (items) =>
    items.map((item) => ({ level: item.getAttribute('aria-level'), count: item.querySelector('.count').textContent })));
  assert.equal(number(counts[0].count), ENTRIES);
  const below = counts.filter((c) => c.level === '2').reduce((sum, c) => sum + number(c.count), 0);
  const own = await page.evaluate(() => Number(document.getElementById('files').getAttribute('aria-rowcount')) - 1);
  assert.equal(below + own, ENTRIES);
});

test('the folder of 100,000 files opens whole, and its last row links to its last file', async () => {
  await page.evaluate(() => [...document.querySelectorAll('[role="treeitem"] .label')].find((l) => l.textContent === 'big').click());
  assert.equal(await page.$eval('#files', (t) => t.getAttribute('aria-rowcount')), String(BIG + 1));
  // Scrolled away from its first row, the list is still one Tab stop, at a row on screen.
  await page.$eval('#rows', (rows) => { rows.scrollTop = rows.scrollHeight / 2; });
  await page.waitForFunction(() => [...document.querySelectorAll('#rows [role="row"]:not([hidden])')]
    .some((row) => Number(row.getAttribute('aria-rowindex')) > 1000));
  await page.focus('[role="treeitem"][tabindex="0"]');
  for (let tab = 0; tab < 6 && !(await page.evaluate(() => document.getElementById('rows').contains(document.activeElement))); tab++)
    await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => Number(document.activeElement.closest('[role="row"]').getAttribute('aria-rowindex')) > 1000));
  const last = await toTheLastRow();
  assert.equal(last.index, String(BIG + 1));
  const file = decodeURIComponent(new URL(last.href).pathname);
  assert.equal(path.dirname(file), path.join(tree, 'big'));
  assert.ok(fs.existsSync(file), file);
});

test('the folder of 100,000 files sorts by size in pieces, and ends in order', async () => {
  const before = await page.evaluate(() => performance.getEntriesByName('trevik-sorted').length);
  await page.click('button[data-key="size"]');
  await page.waitForFunction((n) => performance.getEntriesByName('trevik-sorted').length > n, { timeout: 600000 }, before);
  const sizes = () => page.$$eval('#rows [role="row"]:not([hidden]) .size', (cells) => cells.map((c) => Number(c.title.replace(/[^0-9]/g, ''))));
  const first = await sizes();
  assert.ok(first.length > 10);
  assert.deepEqual(first, [...first].sort((a, b) => a - b));
  const end = await toTheLastRow();
  const last = await sizes();
  assert.deepEqual(last, [...last].sort((a, b) => a - b));
  assert.ok(last[last.length - 1] >= first[first.length - 1]);
  assert.equal(end.index, String(BIG + 1));
});

test('searches over a million names find what trevik-list finds', async () => {
  for (const [text, pattern] of [['議事録', '*議事録*'], ['*.JPG', '*.JPG'], ['report 0', '*report 0*'], ['*', '*']]) {
    const before = await page.evaluate(() => performance.getEntriesByName('trevik-search-done').length);
    await page.$eval('#query', (input, value) => { input.value = value; input.dispatchEvent(new Event('input')); }, text);
    await page.waitForFunction((n) => performance.getEntriesByName('trevik-search-done').length > n, { timeout: 600000 }, before);
    const hits = await page.evaluate(() => Number(document.getElementById('files').getAttribute('aria-rowcount')) - 1);
    assert.equal(hits, countOf(pattern), text);
    const status = await page.$eval('[role="status"]', (s) => s.textContent);
    assert.equal(number(status), hits, status);
  }
  // A million rows are taller than a browser lets an element be: the list is scaled, and still reaches its last row.
  const last = await toTheLastRow();
  assert.equal(last.index, String(ENTRIES + 1));
  assert.ok(fs.existsSync(decodeURIComponent(new URL(last.href).pathname)), last.href);
  await page.keyboard.press('PageUp');
  assert.equal(await page.evaluate(() => document.activeElement.closest('[role="row"]') !== null), true);
});
