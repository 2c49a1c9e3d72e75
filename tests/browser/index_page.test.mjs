// The index page in headless Chromium (or Firefox ESR): hostile names stay text, the tree and counts, links that reach their files, the search against trevik-list's own matcher, keys and names for screen readers.
// Run by scripts/check-index-in-browsers.sh: TREVIK_LIST (the program), TREVIK_NODE_MODULES (puppeteer-core), CHROMIUM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.env.TREVIK_NODE_MODULES, '/'));
const puppeteer = require('puppeteer-core');
const list = process.env.TREVIK_LIST;
// TREVIK_BROWSER=firefox: the same tests in Firefox ESR, through WebDriver BiDi.
const firefox = process.env.TREVIK_BROWSER === 'firefox';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trevik-index-'));
const b = (text) => Buffer.from(text, 'utf8');
const SEP = b('/');

// The tree: each file's path below in/ as bytes, and its contents, which say which file a link reached.
const files = [
  b('plain.txt'), b('"><img src=x onerror=alert(1)>'), b('<script>alert(2)<!--'), b('javascript:alert(3)'),
  b('it\'s "quoted".TXT'), b('line\nbreak'), b('日本語のファイル.txt'), b('100% #1 ?q=2&x.txt'), b('Ａｂｃ全角.TXT'),
  Buffer.concat([b('bad'), Buffer.from([0xff]), b('name')]), Buffer.from([0xc6, 0xfc, 0xcb, 0xdc, 0x2e, 0x74, 0x78, 0x74]),
  b('sub/MiXeD.Txt'), b('sub/big.bin'), b('sub/deeper/what?.txt'), b('sub/deeper/x&amp;y'),
  b('odd #?% dir/inner.txt'), b('odd #?% dir/\u202Egnp.exe'), Buffer.concat([Buffer.from([0xfe]), b('-dir/f.txt')]),
];
const contents = (i) => 'file-' + i + '-reached' + (files[i].toString() === 'sub/big.bin' ? 'x'.repeat(5000) : '');
const key = (bytes) => bytes.toString('hex');

function layTree(root) {
  files.forEach((relative, i) => {
    const full = Buffer.concat([b(root + '/'), relative]);
    const cut = full.lastIndexOf(SEP);
    fs.mkdirSync(full.subarray(0, cut), { recursive: true });
    fs.writeFileSync(full, contents(i));
  });
}

function trevikList(args) {
  return execFileSync(list, args, { env: { ...process.env, LC_ALL: 'C.UTF-8' }, maxBuffer: 1 << 26 });
}

// The bytes of a file: URL's path, every %XX its own byte.
function pathOfUrl(href) {
  const url = new URL(href);
  assert.equal(url.protocol, 'file:', href);
  const bytes = [];
  const p = url.pathname;
  for (let i = 0; i < p.length; i++) {
    if (p[i] === '%') { bytes.push(parseInt(p.slice(i + 1, i + 3), 16)); i += 2; }
    else bytes.push(...Buffer.from(p[i], 'utf8'));
  }
  return Buffer.from(bytes);
}

// A name as the page shows it: stray bytes as U+FFFD, control characters as their pictures.
const shown = (bytes) => new TextDecoder().decode(bytes).replace(/[\x00-\x1f\x7f]/g, (c) => String.fromCharCode(c === '\x7f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));

let browser;
before(async () => {
  layTree(path.join(work, 'in'));
  fs.mkdirSync(path.join(work, 'out'));
  trevikList(['-q', '-s', '--index', '-b', path.join(work, 'out/list'), path.join(work, 'in') + '/']);
  fs.mkdirSync(path.join(work, 'home'));
  browser = await puppeteer.launch(firefox ? {
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    env: { ...process.env, HOME: path.join(work, 'home') },
  } : {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
    userDataDir: path.join(work, 'home/profile'),
    env: { ...process.env, HOME: path.join(work, 'home') },
  });
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Opens a page, tall enough for every row of these small trees, and records whatever should never happen.
async function open(file) {
  const page = await browser.newPage();
  const trouble = [];
  page.on('dialog', async (dialog) => { trouble.push('dialog: ' + dialog.message()); await dialog.dismiss(); });
  page.on('pageerror', (error) => trouble.push('error: ' + error.message));
  page.on('console', (message) => { if (message.type() === 'error') trouble.push('console: ' + message.text()); });
  page.on('request', (request) => { if (!request.url().startsWith('file:') && !request.url().startsWith('data:')) trouble.push('request: ' + request.url()); });
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));
  });
  await page.setViewport({ width: 1280, height: 2400 });
  await page.goto('file://' + file);
  await page.waitForSelector('html[data-loaded="true"]');
  return { page, trouble };
}

async function openAllFolders(page) {
  for (;;) {
    const closed = await page.$('[role="treeitem"][aria-expanded="false"] .toggle');
    if (!closed) return;
    await closed.click();
  }
}

// Every file link of every folder, folder by folder, as the browser resolves it.
async function allLinks(page) {
  await openAllFolders(page);
  const count = await page.$$eval('[role="treeitem"]', (items) => items.length);
  const links = [];
  for (let i = 0; i < count; i++) {
    await page.evaluate((k) => document.querySelectorAll('[role="treeitem"]')[k].querySelector('.label').click(), i);
    links.push(...await page.$$eval('#rows [role="row"]:not([hidden]) a:not([hidden])', (as) => as.map((a) => ({ text: a.textContent, href: a.href }))));
  }
  return links;
}

function assertLinksReachTheirFiles(links, root) {
  const expected = new Map(files.map((f, i) => [key(Buffer.concat([b(root + '/'), f])), i]));
  const reached = new Set();
  for (const link of links) {
    const target = pathOfUrl(link.href);
    const i = expected.get(key(target));
    assert.notEqual(i, undefined, 'a link to no file of the tree: ' + link.href);
    assert.equal(fs.readFileSync(target, 'utf8'), contents(i));
    assert.equal(link.text, shown(files[i].subarray(files[i].lastIndexOf(SEP) + 1)));
    reached.add(i);
  }
  assert.equal(reached.size, files.length, 'every file is reached once');
  assert.equal(links.length, files.length);
}

test('no name becomes an element, a script or a request, and only the page\'s own script runs', async () => {
  const { page, trouble } = await open(path.join(work, 'out/list.index.html'));
  await allLinks(page);
  assert.deepEqual(trouble, []);
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.equal(await page.$$eval('img, iframe, object, embed, svg, form, script', (e) => e.length), 1);
  const hrefs = await page.$$eval('a', (as) => as.map((a) => a.protocol));
  assert.ok(hrefs.every((p) => p === 'file:'), hrefs.join());
  await page.close();
});

test('the tree holds every folder with the files and bytes below it', async () => {
  const { page } = await open(path.join(work, 'out/list.index.html'));
  await openAllFolders(page);
  const items = await page.$$eval('[role="treeitem"]', (rows) => rows.map((r) => ({
    level: r.getAttribute('aria-level'), name: r.querySelector('.label').textContent, count: r.querySelector('.count').textContent })));
  const byName = Object.fromEntries(items.map((item) => [item.name, item]));
  assert.equal(items.length, 5, JSON.stringify(items));
  assert.equal(byName[path.join(work, 'in') + '/'].count.split(' ')[0], String(files.length));
  assert.equal(byName['sub'].level, '2');
  assert.match(byName['sub'].count, /^4 .*4\.9 KB$/);  // big.bin's 5,017 bytes and three of 17 to 19
  assert.equal(byName['deeper'].level, '3');
  assert.ok(byName['\uFFFD-dir'], 'a folder that is not UTF-8, shown replaced');
  assert.ok(byName['odd #?% dir']);
  await page.close();
});

test('every link opens its file, relative to the page when the page moves with the tree, and on a prefix', async () => {
  {
    const { page } = await open(path.join(work, 'out/list.index.html'));
    assertLinksReachTheirFiles(await allLinks(page), path.join(work, 'in'));
    await page.close();
  }
  // Moved, page and tree together: the links follow.
  const moved = path.join(work, 'moved');
  fs.mkdirSync(moved);
  fs.cpSync(path.join(work, 'out'), path.join(moved, 'out'), { recursive: true });
  layTree(path.join(moved, 'in'));
  {
    const { page } = await open(path.join(moved, 'out/list.index.html'));
    assertLinksReachTheirFiles(await allLinks(page), path.join(moved, 'in'));
    await page.close();
  }
  // Built on a prefix, relative entries: the links are the prefix's, wherever the page is.
  trevikList(['-q', '-s', '-r', '--index', '-P', 'file://' + path.join(work, 'in') + '/', '-b', path.join(work, 'out/prefixed'), path.join(moved, 'in') + '/']);
  fs.renameSync(path.join(work, 'out/prefixed.index.html'), path.join(moved, 'prefixed.index.html'));
  {
    const { page } = await open(path.join(moved, 'prefixed.index.html'));
    assertLinksReachTheirFiles(await allLinks(page), path.join(work, 'in'));
    await page.close();
  }
});

// The hits of a search, each as its path below in/ (bytes), with the count the status says.
async function searchHits(page, text) {
  const before = await page.evaluate(() => performance.getEntriesByName('trevik-search-done').length);
  await page.$eval('#query', (input, value) => { input.value = value; input.dispatchEvent(new Event('input')); }, text);
  await page.waitForFunction((n) => performance.getEntriesByName('trevik-search-done').length > n, {}, before);
  const hrefs = await page.$$eval('#rows [role="row"]:not([hidden]) a:not([hidden])', (as) => as.map((a) => a.href));
  const status = await page.$eval('[role="status"]', (s) => s.textContent);
  const root = Buffer.concat([b(path.join(work, 'in')), SEP]);
  return { hits: hrefs.map((href) => key(pathOfUrl(href).subarray(root.length))).sort(), status };
}

test('the search finds what trevik-list\'s own patterns find, by a part of the name or by a pattern, case ignored', async () => {
  const { page, trouble } = await open(path.join(work, 'out/list.index.html'));
  const cases = [
    ['txt', '*txt*'], ['*.TXT', '*.TXT'], ['?bc*', '?bc*'], ['ａｂｃ', '*ａｂｃ*'], ['日本', '*日本*'], ['%', '*%*'],
    ['#', '*#*'], ['?q=2', '?q=2'], ['Q=2', '*Q=2*'], ['*', '*'], ['what?.*', 'what?.*'], ['name', '*name*'],
    ['<script', '*<script*'], ['"', '*"*'], ['nothing like it', '*nothing like it*'],
  ];
  for (const [text, pattern] of cases) {
    const { hits, status } = await searchHits(page, text);
    const found = trevikList(['-q', '-s', '-r', '-0', '--stdout', '-p', pattern, path.join(work, 'in') + '/']);
    const expected = [];
    for (let at = 0; at < found.length;) {
      const end = found.indexOf(0, at);
      expected.push(key(found.subarray(at, end)));
      at = end + 1;
    }
    assert.deepEqual(hits, expected.sort(), 'search ' + text);
    assert.ok(status.includes(String(hits.length)) || hits.length === 0, status);
  }
  // Emptied, the search gives the chosen folder's files back.
  await page.$eval('#query', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
  assert.equal(await page.$eval('[role="status"]', (s) => s.textContent), '');
  assert.deepEqual(trouble, []);
  await page.close();
});

test('the page is used by keyboard alone: Tab to the search, arrows through hits and folders', async () => {
  const { page } = await open(path.join(work, 'out/list.index.html'));
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'query');
  await page.keyboard.type('plain');
  await page.waitForFunction(() => document.querySelector('[role="status"]').textContent !== '');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.tagName + ' ' + document.activeElement.textContent), 'A plain.txt');
  // Back to the folders: choosing one by keys lists its files.
  await page.$eval('#query', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
  await page.focus('[role="treeitem"][tabindex="0"]');
  await page.keyboard.press('ArrowDown');
  const chosen = await page.evaluate(() => document.activeElement.querySelector('.label').textContent + ' ' + document.activeElement.getAttribute('aria-selected'));
  assert.match(chosen, / true$/);
  await page.keyboard.press('ArrowRight');  // opens it, when it has folders
  await page.keyboard.press('ArrowLeft');   // closes it again
  await page.keyboard.press('ArrowLeft');   // up to the target
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-level')), '1');
  await page.close();
});

test('a screen reader finds the search box by its label, the hits in a status, each file a link by its name',
  { skip: firefox && 'the accessibility tree is read through the DevTools protocol, which Firefox does not speak' }, async () => {
  const { page } = await open(path.join(work, 'out/list.index.html'));
  await searchHits(page, 'plain');
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const nodes = [];
  const walk = (node) => { nodes.push(node); (node.children || []).forEach(walk); };
  walk(tree);
  assert.ok(nodes.some((n) => n.role === 'searchbox' && n.name === '名前で探す'), JSON.stringify(nodes.filter((n) => n.role === 'searchbox')));
  const status = await page.$('[role="status"]');
  const announced = await page.accessibility.snapshot({ root: status, interestingOnly: false });
  assert.equal(announced.role, 'status');
  assert.match(JSON.stringify(announced), /1 件見つかりました/);
  assert.ok(nodes.some((n) => n.role === 'link' && n.name === 'plain.txt'));
  assert.ok(nodes.some((n) => n.role === 'tree'));
  // Rows straight in their row group and items straight in their tree: nothing between that a reader would announce.
  const table = await page.accessibility.snapshot({ root: await page.$('#files'), interestingOnly: false });
  assert.equal(table.role, 'table');
  const body = table.children.filter((c) => c.role === 'rowgroup')[1];
  assert.ok(body.children.length > 0 && body.children.every((c) => c.role === 'row'), JSON.stringify(body.children.map((c) => c.role)));
  assert.deepEqual(body.children[0].children.map((c) => c.role), ['cell', 'cell', 'cell', 'cell']);
  const folders = await page.accessibility.snapshot({ root: await page.$('#tree'), interestingOnly: false });
  assert.ok(folders.children.every((c) => c.role === 'treeitem'), JSON.stringify(folders.children.map((c) => c.role)));
  await page.close();
});

test('the files sort by name, size and date, each way', async () => {
  const { page } = await open(path.join(work, 'out/list.index.html'));
  await openAllFolders(page);
  await page.evaluate(() => [...document.querySelectorAll('[role="treeitem"] .label')].find((l) => l.textContent === 'sub').click());
  const names = () => page.$$eval('#rows [role="row"]:not([hidden]) a:not([hidden])', (as) => as.map((a) => a.textContent));
  await page.click('button[data-key="size"]');
  assert.deepEqual(await names(), ['MiXeD.Txt', 'big.bin']);
  assert.equal(await page.$eval('[role="columnheader"].size', (h) => h.getAttribute('aria-sort')), 'ascending');
  await page.click('button[data-key="size"]');
  assert.deepEqual(await names(), ['big.bin', 'MiXeD.Txt']);
  await page.click('button[data-key="name"]');
  assert.deepEqual(await names(), ['big.bin', 'MiXeD.Txt']);
  await page.click('button[data-key="date"]');
  assert.equal((await names()).length, 2);
  await page.close();
});

test('a page made on Windows reads patterns as the Windows name search does', async () => {
  const names = ['a', 'a.txt', 'ab.txt', 'a.b.c', 'readme', 'x.tar.gz', 'B.TXT'];
  fs.mkdirSync(path.join(work, 'dos/in'), { recursive: true });
  for (const name of names) fs.writeFileSync(path.join(work, 'dos/in', name), name);
  trevikList(['-q', '-s', '--index', '-b', path.join(work, 'dos/list'), path.join(work, 'dos/in') + '/']);
  // The rules are the page's data, not its script: the policy's hash still holds.
  const page = fs.readFileSync(path.join(work, 'dos/list.index.html'), 'utf8');
  assert.ok(page.includes('"dos":false'));
  fs.writeFileSync(path.join(work, 'dos/list.index.html'), page.replace('"dos":false', '"dos":true'));
  const { page: tab, trouble } = await open(path.join(work, 'dos/list.index.html'));
  const cases = [
    ['a.*', ['a', 'a.b.c', 'a.txt']], ['*.', ['a', 'readme']], ['?.txt', ['a.txt', 'b.txt']],
    ['a?.txt', ['a.txt', 'ab.txt']], ['?.?', ['a']], ['*.*', names], ['*.tar', []], ['*.gz', ['x.tar.gz']],
    ['*.TXT', ['a.txt', 'ab.txt', 'b.txt']],
  ];
  for (const [pattern, expected] of cases) {
    const before = await tab.evaluate(() => performance.getEntriesByName('trevik-search-done').length);
    await tab.$eval('#query', (input, value) => { input.value = value; input.dispatchEvent(new Event('input')); }, pattern);
    await tab.waitForFunction((n) => performance.getEntriesByName('trevik-search-done').length > n, {}, before);
    const hits = await tab.$$eval('#rows [role="row"]:not([hidden]) a:not([hidden])', (as) => as.map((a) => a.textContent.toLowerCase()));
    assert.deepEqual(hits.sort(), expected.map((n) => n.toLowerCase()).sort(), pattern);
  }
  assert.deepEqual(trouble, []);
  await tab.close();
});
