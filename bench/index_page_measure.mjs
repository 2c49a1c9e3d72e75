// Measures an index page in headless Chromium: first rows, the longest task, searches, a big folder opened, the heap; takes screenshots.
// Usage: node bench/index_page_measure.mjs PAGE BIG_FOLDER_NAME [SHOTS_DIR]
//   (TREVIK_NODE_MODULES: the folder with puppeteer-core; CHROMIUM: the browser, /usr/bin/chromium by default)
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.env.TREVIK_NODE_MODULES, '/'));
const puppeteer = require('puppeteer-core');
const [pageFile, bigFolder, shots] = process.argv.slice(2);
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'trevik-index-bench-'));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--enable-precise-memory-info'],
  userDataDir: path.join(home, 'profile'),
  env: { ...process.env, HOME: home },
  protocolTimeout: 600000,
});
const figures = {};
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  // Every task longer than 50 ms, from the first byte on.
  await page.evaluateOnNewDocument(() => {
    window.__long = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) window.__long.push(e.duration); })
      .observe({ type: 'longtask', buffered: true });
    // The heap's peak, sampled between tasks.
    window.__peak = 0;
    setInterval(() => { window.__peak = Math.max(window.__peak, performance.memory.usedJSHeapSize); }, 20);
  });
  const session = await page.createCDPSession();
  await page.goto('file://' + pageFile, { waitUntil: 'load', timeout: 600000 });
  await page.waitForFunction(() => performance.getEntriesByName('trevik-first-rows').length > 0, { timeout: 600000 });
  figures.firstRowsMs = await page.evaluate(() => performance.getEntriesByName('trevik-first-rows')[0].startTime);
  await page.waitForFunction(() => performance.getEntriesByName('trevik-folded').length > 0, { timeout: 600000, polling: 200 });
  figures.loadedMs = await page.evaluate(() => performance.getEntriesByName('trevik-loaded')[0].startTime);
  figures.foldedMs = await page.evaluate(() => performance.getEntriesByName('trevik-folded')[0].startTime);
  figures.longTasksDuringLoadMs = await page.evaluate(() => window.__long.map(Math.round));
  if (shots) await page.screenshot({ path: path.join(shots, 'index-page-1m-tree.png') });

  // A search: from the input event to the hits on screen (the frame after the search's end).
  const search = (text) => page.evaluate(async (value) => {
    const input = document.getElementById('query');
    const before = performance.getEntriesByName('trevik-search-done').length;
    const start = performance.now();
    input.value = value;
    input.dispatchEvent(new Event('input'));
    while (performance.getEntriesByName('trevik-search-done').length === before) await new Promise((r) => setTimeout(r, 0));
    await new Promise((r) => requestAnimationFrame(() => r()));
    return { ms: performance.now() - start, status: document.querySelector('[role="status"]').textContent };
  }, text);
  figures.searches = {};
  for (const text of ['report', '*.JPG', '資料', '?a*', 'no such name at all', '*']) figures.searches[text] = await search(text);
  // A sort by a column: from the click to the frame after its rows are in order, and the long tasks meanwhile.
  const sortBy = (key) => page.evaluate(async (column) => {
    const before = performance.getEntriesByName('trevik-sorted').length;
    const longBefore = window.__long.length;
    const start = performance.now();
    document.querySelector('button[data-key="' + column + '"]').click();
    while (performance.getEntriesByName('trevik-sorted').length === before) await new Promise((r) => setTimeout(r, 5));
    await new Promise((r) => requestAnimationFrame(() => r()));
    return { ms: performance.now() - start, longTasks: window.__long.slice(longBefore).map(Math.round) };
  }, key);
  // A million hits put in order by name: every file's rank made in pieces, once.
  figures.sortMillionByName = await sortBy('name');
  if (shots) {
    await search('議事録');
    await page.screenshot({ path: path.join(shots, 'index-page-1m-search.png') });
  }
  await page.evaluate(() => { const q = document.getElementById('query'); q.value = ''; q.dispatchEvent(new Event('input')); });

  // The big folder opened (in the order by name chosen above): from the click to its rows on screen.
  figures.openBigFolder = await page.evaluate(async (name) => {
    const label = [...document.querySelectorAll('[role="treeitem"] .label')].find((l) => l.textContent === name);
    if (!label) return { ms: NaN, rows: 0 };
    const start = performance.now();
    label.click();
    await new Promise((r) => requestAnimationFrame(() => r()));
    const ms = performance.now() - start;
    return { ms, rows: Number(document.getElementById('files').getAttribute('aria-rowcount')) - 1 };
  }, bigFolder);
  // Sorted by size, and scrolled to its middle.
  figures.sortBigFolderBySize = await sortBy('size');
  await page.evaluate(() => { const rows = document.getElementById('rows'); rows.scrollTop = rows.scrollHeight / 2; });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
  if (shots) await page.screenshot({ path: path.join(shots, 'index-page-1m-folder.png') });
  figures.longTasksAfterLoadMs = await page.evaluate(() => window.__long.map(Math.round).slice(0));

  await session.send('HeapProfiler.collectGarbage');
  const heap = await session.send('Runtime.getHeapUsage');
  figures.heapUsedMB = Math.round(heap.usedSize / 1048576);
  figures.heapPeakMB = await page.evaluate(() => Math.round(window.__peak / 1048576));
  figures.heapTotalMB = Math.round(heap.totalSize / 1048576);
  const metrics = await page.metrics();
  figures.jsHeapTotalMB = Math.round(metrics.JSHeapTotalSize / 1048576);
  figures.nodes = metrics.Nodes;
} finally {
  await browser.close();
}
// The second engine: Firefox ESR through WebDriver BiDi, its first rows and its load, and its screenshot.
if (process.env.FIREFOX) {
  const firefox = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX, headless: true, env: { ...process.env, HOME: home },
    protocolTimeout: 600000,
  });
  try {
    const page = await firefox.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto('file://' + pageFile, { timeout: 600000 });
    await page.waitForSelector('html[data-loaded="true"]', { timeout: 600000 });
    figures.firefox = await page.evaluate(async () => {
      const mark = (name) => performance.getEntriesByName(name)[0].startTime;
      const input = document.getElementById('query');
      const start = performance.now();
      input.value = 'report';
      input.dispatchEvent(new Event('input'));
      while (!performance.getEntriesByName('trevik-search-done').length) await new Promise((r) => setTimeout(r, 0));
      const searchMs = performance.now() - start;
      input.value = '';
      input.dispatchEvent(new Event('input'));
      return { firstRowsMs: mark('trevik-first-rows'), loadedMs: mark('trevik-loaded'), searchReportMs: searchMs };
    });
    if (shots) await page.screenshot({ path: path.join(shots, 'index-page-1m-firefox.png') });
  } finally {
    await firefox.close();
  }
}
fs.rmSync(home, { recursive: true, force: true });
console.log(JSON.stringify(figures, null, 1));
