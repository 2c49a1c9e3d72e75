// The index page's script: reads the data blocks a task at a time, draws only the rows on screen, searches by name.
'use strict';
(() => {
  const byId = (id) => document.getElementById(id);
  const ROW = 24;                 // px, as --row in the style
  const SLICE_MS = 12;            // the longest a piece of work holds the page
  const TALLEST = 4000000;        // px: browsers cap an element's height, so long lists are scaled

  const headBlock = byId('trevik-head');
  const H = JSON.parse(headBlock.textContent);
  headBlock.remove();
  const W = H.w;
  const withNumber = (words, n) => words.replace('{n}', n.toLocaleString());

  // ---- The folders: parents always come before their children.
  const folderCount = H.p.length;
  const parentOf = Int32Array.from(H.p);
  const folderName = H.n;
  const folderCode = new Map(H.x);   // names that are not UTF-8: the bytes of their links
  const listedFolder = new Uint8Array(folderCount);
  for (const f of H.e) listedFolder[f] = 1;
  const roots = H.r;
  const childStart = new Int32Array(folderCount + 1);
  const children = new Int32Array(Math.max(folderCount - roots.length, 0));
  {
    for (let f = roots.length; f < folderCount; f++) childStart[parentOf[f] + 1]++;
    for (let f = 0; f < folderCount; f++) childStart[f + 1] += childStart[f];
    const fill = childStart.slice(0, folderCount);
    for (let f = roots.length; f < folderCount; f++) children[fill[parentOf[f]]++] = f;
  }
  const childrenSorted = new Uint8Array(folderCount);

  // ---- The files, filled block by block.
  const total = H.files;
  const fileName = new Array(total);
  const fileSize = new Float64Array(total);   // -1: not known
  const fileTime = new Float64Array(total);   // seconds; NaN: not known
  const folderOf = new Int32Array(total);
  const fileCode = new Map();
  const ownFiles = new Array(folderCount);
  const ownCount = new Float64Array(folderCount);
  const ownBytes = new Float64Array(folderCount);
  const belowCount = new Float64Array(folderCount);
  const belowBytes = new Float64Array(folderCount);
  const folded = new Array(total);
  const foldedFolder = new Array(folderCount);
  let filesRead = 0;
  let lastTime = 0;
  const blocks = Array.from(document.querySelectorAll('script.trevik-files'));
  let blocksRead = 0;

  function readBlock() {
    const element = blocks[blocksRead++];
    const B = JSON.parse(element.textContent);
    element.remove();
    const runs = B.r, names = B.n, sizes = B.s, times = B.t;
    let i = 0;
    for (let k = 0; k < runs.length; k += 2) {
      const f = runs[k], n = runs[k + 1];
      const list = ownFiles[f] || (ownFiles[f] = []);
      for (let j = 0; j < n; j++, i++) {
        const at = filesRead + i;
        fileName[at] = names[i];
        const size = sizes[i];
        fileSize[at] = size === null ? -1 : size;
        if (size !== null) ownBytes[f] += size;
        const step = times[i];
        if (step === null) fileTime[at] = NaN;
        else fileTime[at] = lastTime += step;
        folderOf[at] = f;
        list.push(at);
      }
      ownCount[f] += n;
    }
    for (const [k, code] of B.x) fileCode.set(filesRead + k, code);
    filesRead += names.length;
  }

  // A list of folders brings each one's files and bytes below it; a folder
  // above them that is not listed has none to show.
  const totals = H.t;
  function sumBelow() {
    if (totals) {
      belowCount.fill(NaN);
      for (let k = 0; k < totals.length; k += 3) {
        belowCount[totals[k]] = totals[k + 1];
        belowBytes[totals[k]] = totals[k + 2];
      }
      return;
    }
    belowCount.set(ownCount);
    belowBytes.set(ownBytes);
    for (let f = folderCount - 1; f >= roots.length; f--) {
      belowCount[parentOf[f]] += belowCount[f];
      belowBytes[parentOf[f]] += belowBytes[f];
    }
  }

  // ---- Texts and links.
  // The tool's patterns ignore case by Unicode's case folding on composed
  // text; upper then lower case gives the same for all but a few letters.
  const fold = (s) => (/^[\x00-\x7f]*$/.test(s) ? s.toLowerCase() : s.normalize('NFC').toUpperCase().toLowerCase());
  const foldedName = (i) => folded[i] === undefined ? (folded[i] = fold(fileName[i])) : folded[i];
  const foldedFolderName = (f) =>
    foldedFolder[f] === undefined ? (foldedFolder[f] = fold(folderName[f])) : foldedFolder[f];
  // Every byte but A-Z a-z 0-9 - . _ ~ as %XX, as the page's writer encodes.
  const encode = (s) => encodeURIComponent(s).replace(/[!'()*]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase());
  const folderLinks = new Array(folderCount);
  function folderLink(f) {
    if (folderLinks[f] !== undefined) return folderLinks[f];
    const link = f < roots.length ? roots[f].h : folderLink(parentOf[f]) + (folderCode.get(f) ?? encode(folderName[f])) + H.ls;
    return (folderLinks[f] = link);
  }
  const fileLink = (i) => folderLink(folderOf[i]) + (fileCode.get(i) ?? encode(fileName[i]));
  const folderPaths = new Array(folderCount);
  function folderPath(f) {
    if (folderPaths[f] !== undefined) return folderPaths[f];
    const path = f < roots.length ? shown(roots[f].l) : folderPath(parentOf[f]) + shown(folderName[f]) + H.sep;
    return (folderPaths[f] = path);
  }
  // A control character of a name as its picture (a line break as U+240A), so that the name stays on its line.
  const shown = (s) => s.replace(/[\x00-\x1f\x7f]/g, (c) => String.fromCharCode(c === '\x7f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));
  const label = (f) => shown(f < roots.length ? roots[f].l : folderName[f]);
  const UNITS = ['B', 'KB', 'MB', 'GB', 'TB', 'PB'];
  function sizeText(bytes) {
    if (bytes < 0) return '';
    let unit = 0;
    while (bytes >= 1024 && unit < UNITS.length - 1) { bytes /= 1024; unit++; }
    return (unit === 0 ? String(bytes) : bytes.toFixed(bytes < 10 ? 1 : 0)) + ' ' + UNITS[unit];
  }
  const two = (n) => (n < 10 ? '0' : '') + n;
  function timeText(seconds) {
    if (Number.isNaN(seconds)) return '';
    const d = new Date(seconds * 1000);
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' + two(d.getMinutes());
  }

  // ---- A list of rows of one height, only those on screen in the document.
  // `afterDraw(first, shown)` runs after each drawing with the rows drawn.
  function VirtualList(scroller, makeRow, fillRow, afterDraw) {
    const spacer = document.createElement('div');
    spacer.className = 'spacer';
    // Only the rows in it are the table's or the tree's.
    spacer.setAttribute('role', 'none');
    scroller.appendChild(spacer);
    const pool = [];
    let count = 0;
    let drawn = { first: 0, shown: 0 };
    const list = {
      get count() { return count; },
      setCount(n) { count = n; spacer.style.height = Math.min(n * ROW, TALLEST) + 'px'; list.draw(); },
      geometry() {
        const view = scroller.clientHeight;
        const full = count * ROW, space = Math.min(full, TALLEST);
        const top = scroller.scrollTop;
        const virtualTop = full > space && space > view ? top * (full - view) / (space - view) : top;
        return { view, full, space, top, virtualTop };
      },
      draw() {
        const g = list.geometry();
        const first = Math.min(Math.floor(g.virtualTop / ROW), Math.max(count - 1, 0));
        const offset = g.virtualTop - first * ROW;
        const shown = Math.min(Math.ceil(g.view / ROW) + 1, count - first);
        for (let k = 0; k < shown; k++) {
          let row = pool[k];
          if (!row) { row = makeRow(); pool.push(row); spacer.appendChild(row); }
          row.hidden = false;
          row.style.transform = 'translateY(' + (g.top - offset + k * ROW) + 'px)';
          fillRow(row, first + k);
        }
        for (let k = Math.max(shown, 0); k < pool.length; k++) pool[k].hidden = true;
        drawn = { first, shown: Math.max(shown, 0) };
        afterDraw(pool, drawn.shown);
      },
      // The row element of index `i` when it is drawn.
      rowOf(i) { return i >= drawn.first && i < drawn.first + drawn.shown ? pool[i - drawn.first] : null; },
      // Scrolls so that row `i` is on screen, and draws.
      show(i) {
        const g = list.geometry();
        let virtualTop = g.virtualTop;
        if (i * ROW < virtualTop) virtualTop = i * ROW;
        else if ((i + 1) * ROW > virtualTop + g.view) virtualTop = (i + 1) * ROW - g.view;
        const real = g.full > g.space && g.space > g.view ? virtualTop * (g.space - g.view) / (g.full - g.view) : virtualTop;
        if (Math.abs(real - g.top) >= 1) scroller.scrollTop = real;
        list.draw();
        // Scaled, the scroll position is whole pixels: the row may be a pixel off.
        return list.rowOf(i);
      },
      visibleRows() { return Math.max(Math.floor(scroller.clientHeight / ROW), 1); },
    };
    let pending = false;
    scroller.addEventListener('scroll', () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => { pending = false; list.draw(); });
    });
    return list;
  }

  // Moves an index by a key of the lists: arrows, pages, ends.
  function moved(key, at, count, page) {
    switch (key) {
      case 'ArrowDown': return Math.min(at + 1, count - 1);
      case 'ArrowUp': return Math.max(at - 1, 0);
      case 'PageDown': return Math.min(at + page, count - 1);
      case 'PageUp': return Math.max(at - page, 0);
      case 'Home': return 0;
      case 'End': return count - 1;
      default: return null;
    }
  }

  // ---- The tree.
  const treeElement = byId('tree');
  const open = new Uint8Array(folderCount);
  let shownFolders = [];   // folder indices in the order drawn
  let shownLevels = [];
  let shownPlaces = [];    // each one's place among its siblings, from 1
  let treeActive = 0;      // index into shownFolders
  let chosen = 0;          // the folder whose files are listed
  const compareFolders = (a, b) => {
    const x = foldedFolderName(a), y = foldedFolderName(b);
    return x < y ? -1 : x > y ? 1 : a - b;
  };
  function childrenOf(f) {
    if (!childrenSorted[f]) {
      children.subarray(childStart[f], childStart[f + 1]).sort(compareFolders);
      childrenSorted[f] = 1;
    }
    return children.subarray(childStart[f], childStart[f + 1]);
  }
  function layoutTree() {
    const folders = [], levels = [], places = [];
    const stack = [];
    for (let r = roots.length - 1; r >= 0; r--) stack.push(r, 1, r + 1);
    while (stack.length) {
      const place = stack.pop(), level = stack.pop(), f = stack.pop();
      folders.push(f);
      levels.push(level);
      places.push(place);
      if (open[f]) {
        const kids = childrenOf(f);
        for (let k = kids.length - 1; k >= 0; k--) stack.push(kids[k], level + 1, k + 1);
      }
    }
    shownFolders = folders;
    shownLevels = levels;
    shownPlaces = places;
    treeList.setCount(folders.length);
  }
  function makeTreeRow() {
    const row = document.createElement('div');
    row.className = 'treeitem';
    row.setAttribute('role', 'treeitem');
    const toggle = document.createElement('span');
    toggle.className = 'toggle';
    toggle.setAttribute('aria-hidden', 'true');
    const name = document.createElement('span');
    name.className = 'label';
    const count = document.createElement('span');
    count.className = 'count';
    row.append(toggle, name, count);
    return row;
  }
  function fillTreeRow(row, i) {
    const f = shownFolders[i];
    const level = shownLevels[i];
    row.dataset.index = i;
    row.setAttribute('aria-level', level);
    const parent = f < roots.length ? -1 : parentOf[f];
    const siblings = parent < 0 ? roots.length : childStart[parent + 1] - childStart[parent];
    row.setAttribute('aria-setsize', siblings);
    row.setAttribute('aria-posinset', shownPlaces[i]);
    const hasChildren = childStart[f + 1] > childStart[f];
    if (hasChildren) row.setAttribute('aria-expanded', open[f] ? 'true' : 'false');
    else row.removeAttribute('aria-expanded');
    row.setAttribute('aria-selected', f === chosen ? 'true' : 'false');
    row.tabIndex = i === treeActive ? 0 : -1;
    row.style.paddingLeft = (level - 1) * 16 + 'px';
    row.children[0].textContent = hasChildren ? (open[f] ? '\u25BE' : '\u25B8') : '';
    row.children[1].textContent = label(f);
    row.children[2].textContent =
      Number.isNaN(belowCount[f]) ? '' : withNumber(W.filesBelow, belowCount[f]) + ' \u00B7 ' + sizeText(belowBytes[f]);
  }
  // Where the active item was scrolled away, Tab still finds the tree: at its first item on screen.
  const treeList = VirtualList(treeElement, makeTreeRow, fillTreeRow, (rows, drawn) => {
    if (drawn && !rows.slice(0, drawn).some((row) => row.tabIndex === 0)) rows[0].tabIndex = 0;
  });
  treeElement.addEventListener('focusin', (event) => {
    const row = event.target.closest('.treeitem');
    if (row && Number(row.dataset.index) !== treeActive) { treeActive = Number(row.dataset.index); treeList.draw(); }
  });
  function focusTree(i) {
    treeActive = i;
    const row = treeList.show(i);
    treeList.draw();
    if (row) row.focus({ preventScroll: true });
  }
  function toggleFolder(i, state) {
    const f = shownFolders[i];
    if (childStart[f + 1] === childStart[f]) return;
    open[f] = state === undefined ? 1 - open[f] : state;
    layoutTree();
  }
  treeElement.addEventListener('click', (event) => {
    const row = event.target.closest('.treeitem');
    if (!row) return;
    const i = Number(row.dataset.index);
    if (event.target.classList.contains('toggle')) toggleFolder(i);
    else choose(shownFolders[i]);
    focusTree(i);
  });
  // The keys of a tree: arrows move and the choice follows, right opens or
  // goes in, left closes or goes up, Enter and Space choose.
  treeElement.addEventListener('keydown', (event) => {
    if (!shownFolders.length) return;
    const f = shownFolders[treeActive];
    const hasChildren = childStart[f + 1] > childStart[f];
    let to = moved(event.key, treeActive, shownFolders.length, treeList.visibleRows());
    if (event.key === 'ArrowRight') {
      if (hasChildren && !open[f]) toggleFolder(treeActive, 1);
      to = hasChildren && open[f] ? treeActive + 1 : treeActive;
    } else if (event.key === 'ArrowLeft') {
      if (hasChildren && open[f]) { toggleFolder(treeActive, 0); to = treeActive; }
      else to = f >= roots.length ? shownFolders.indexOf(parentOf[f]) : treeActive;
    } else if (event.key === 'Enter' || event.key === ' ') {
      to = treeActive;
    }
    if (to === null) return;
    event.preventDefault();
    if (to !== treeActive || event.key === 'Enter' || event.key === ' ') choose(shownFolders[to]);
    focusTree(to);
  });

  // ---- The files: those of the chosen folder, or a search's hits.
  const filesElement = byId('files');
  const rowsElement = byId('rows');
  const place = byId('place');
  const hits = byId('hits');
  let shownFiles = [];     // file indices; a folder found by a search as -(folder + 1)
  let fileActive = 0;
  let searching = false;
  let sortKey = null, sortDown = false;

  function makeFileRow() {
    const row = document.createElement('div');
    row.setAttribute('role', 'row');
    row.className = 'row';
    const cell = (kind) => {
      const c = document.createElement('div');
      c.setAttribute('role', 'cell');
      c.className = kind;
      return c;
    };
    const name = cell('name'), folder = cell('folder'), size = cell('size'), date = cell('date');
    const link = document.createElement('a');
    const opener = document.createElement('button');
    opener.type = 'button';
    opener.className = 'cell-button';
    name.append(link, opener);
    row.append(name, folder, size, date);
    return row;
  }
  function fillFileRow(row, i) {
    const item = shownFiles[i];
    row.dataset.index = i;
    row.setAttribute('aria-rowindex', i + 2);
    row.classList.toggle('active', i === fileActive);
    const [name, folder, size, date] = row.children;
    const link = name.children[0], opener = name.children[1];
    if (item >= 0) {
      link.hidden = false;
      opener.hidden = true;
      link.textContent = shown(fileName[item]);
      link.href = fileLink(item);
      link.tabIndex = i === fileActive ? 0 : -1;
      folder.textContent = searching ? folderPath(folderOf[item]) : '';
      folder.title = folder.textContent;
      size.textContent = sizeText(fileSize[item]);
      size.title = fileSize[item] >= 0 ? fileSize[item].toLocaleString() + ' B' : '';
      date.textContent = timeText(fileTime[item]);
    } else {
      const f = -item - 1;
      link.hidden = true;
      link.removeAttribute('href');
      opener.hidden = false;
      opener.textContent = label(f);
      opener.title = W.openFolder;
      opener.dataset.folder = f;
      opener.tabIndex = i === fileActive ? 0 : -1;
      folder.textContent = f < roots.length ? '' : folderPath(parentOf[f]);
      size.textContent = '';
      size.title = '';
      date.textContent = '';
    }
  }
  const focusableOf = (row) => row.querySelector('a:not([hidden]), button:not([hidden])');
  // As for the tree: Tab finds the list at its first row on screen when the active one was scrolled away.
  const fileList = VirtualList(rowsElement, makeFileRow, fillFileRow, (rows, drawn) => {
    if (drawn && !rows.slice(0, drawn).some((row) => focusableOf(row).tabIndex === 0)) focusableOf(rows[0]).tabIndex = 0;
  });
  rowsElement.addEventListener('focusin', (event) => {
    const row = event.target.closest('[role="row"]');
    if (!row || Number(row.dataset.index) === fileActive) return;
    const before = fileList.rowOf(fileActive);
    fileActive = Number(row.dataset.index);
    if (before) fillFileRow(before, Number(before.dataset.index));
    fillFileRow(row, fileActive);
  });

  function focusFile(i) {
    if (!shownFiles.length) return;
    const before = fileList.rowOf(fileActive);
    fileActive = i;
    if (before) fillFileRow(before, Number(before.dataset.index));
    const row = fileList.show(i);
    if (row) focusableOf(row).focus({ preventScroll: true });
  }
  rowsElement.addEventListener('keydown', (event) => {
    const to = moved(event.key, fileActive, shownFiles.length, fileList.visibleRows());
    if (to === null) return;
    event.preventDefault();
    focusFile(to);
  });
  rowsElement.addEventListener('click', (event) => {
    const opener = event.target.closest('button[data-folder]');
    if (opener) {
      const f = Number(opener.dataset.folder);
      query.value = '';
      endSearch();
      reveal(f);
      return;
    }
  });

  // The order of a sort key over file indices and found folders (-(f + 1)), names breaking ties, then the index.
  function compareOf(key) {
    const byName = (a, b) => {
      const x = a >= 0 ? foldedName(a) : foldedFolderName(-a - 1), y = b >= 0 ? foldedName(b) : foldedFolderName(-b - 1);
      return x < y ? -1 : x > y ? 1 : a - b;
    };
    if (key === 'size') return (a, b) => ((a >= 0 ? fileSize[a] : -2) - (b >= 0 ? fileSize[b] : -2)) || byName(a, b);
    if (key === 'date') {
      const t = (a) => (a >= 0 && !Number.isNaN(fileTime[a]) ? fileTime[a] : -Infinity);
      return (a, b) => (t(a) === t(b) ? byName(a, b) : t(a) < t(b) ? -1 : 1);
    }
    return byName;
  }
  // A merge sort that yields every few thousand steps, so that a million files sort without holding the page.
  function* mergeSort(a, compare) {
    const n = a.length, RUN = 2048;
    for (let lo = 0; lo < n; lo += RUN) { a.subarray(lo, Math.min(lo + RUN, n)).sort(compare); yield; }
    let from = a, to = new Int32Array(n);
    for (let width = RUN; width < n; width *= 2) {
      for (let lo = 0; lo < n; lo += 2 * width) {
        const mid = Math.min(lo + width, n), hi = Math.min(lo + 2 * width, n);
        let i = lo, j = mid, k = lo;
        while (i < mid && j < hi) {
          to[k++] = compare(from[i], from[j]) <= 0 ? from[i++] : from[j++];
          if ((k & 4095) === 0) yield;
        }
        while (i < mid) to[k++] = from[i++];
        while (j < hi) to[k++] = from[j++];
      }
      [from, to] = [to, from];
      yield;
    }
    return from;
  }
  // Every file's place in the order of a key, made once per key, in pieces.
  const ranks = {}, waiting = {};
  function withRanks(key, then) {
    if (ranks[key]) { then(ranks[key]); return; }
    (waiting[key] = waiting[key] || []).push(then);
    if (waiting[key].length > 1) return;
    const order = new Int32Array(filesRead);
    for (let i = 0; i < filesRead; i++) order[i] = i;
    const steps = mergeSort(order, compareOf(key));
    const step = () => {
      const end = performance.now() + SLICE_MS;
      let result;
      while (!(result = steps.next()).done) if (performance.now() > end) { later(step); return; }
      const rank = new Int32Array(filesRead);
      result.value.forEach((file, k) => { rank[file] = k; });
      ranks[key] = { order: result.value, rank };
      for (const then of waiting[key]) then(ranks[key]);
      delete waiting[key];
    };
    step();
  }
  const SORT_AT_ONCE = 20000;
  let sortRun = 0;
  // Gives `done` the list in the chosen order: at once when it is short, else by the ranks of every file.
  function sortInto(list, done) {
    const run = ++sortRun;
    const key = sortKey, down = sortDown;
    // A long sort still going is overtaken: its mark goes with it.
    filesElement.removeAttribute('aria-busy');
    if (loading.textContent === W.sorting) loading.textContent = '';
    if (key === null) { done(list); return; }
    const compare = compareOf(key);
    if (list.length <= SORT_AT_ONCE || blocksRead < blocks.length) {
      const copy = Array.from(list);
      copy.sort(down ? (a, b) => compare(b, a) : compare);
      done(copy);
      return;
    }
    filesElement.setAttribute('aria-busy', 'true');
    loading.textContent = W.sorting;
    withRanks(key, ({ order, rank }) => {
      if (run !== sortRun) return;
      filesElement.removeAttribute('aria-busy');
      loading.textContent = '';
      const folders = [];
      const keys = new Int32Array(list.length);
      let m = 0;
      for (const item of list) {
        if (item < 0) folders.push(item);
        else keys[m++] = rank[item];
      }
      const files = keys.subarray(0, m).sort();
      folders.sort(compare);
      const out = new Array(list.length);
      let at = 0;
      if (!down) {
        for (const f of folders) out[at++] = f;
        for (let k = 0; k < m; k++) out[at++] = order[files[k]];
      } else {
        for (let k = m - 1; k >= 0; k--) out[at++] = order[files[k]];
        for (let k = folders.length - 1; k >= 0; k--) out[at++] = folders[k];
      }
      done(out);
    });
  }
  let unsorted = [];
  function showFiles(list) {
    unsorted = list;
    shownFiles = list;
    fileActive = 0;
    filesElement.setAttribute('aria-rowcount', shownFiles.length + 1);
    filesElement.classList.toggle('searching', searching);
    rowsElement.scrollTop = 0;
    fileList.setCount(shownFiles.length);
    describePlace();
    sortInto(list, (inOrder) => {
      if (inOrder === list) return;
      shownFiles = inOrder;
      fileList.draw();
    });
  }
  function describePlace() {
    if (searching) { place.textContent = ''; return; }
    const n = ownCount[chosen];
    place.textContent = folderPath(chosen) + '  ' + (n ? withNumber(W.filesBelow, n) + ' \u00B7 ' + sizeText(ownBytes[chosen]) : W.noFiles);
  }
  function choose(f) {
    chosen = f;
    if (searching) { query.value = ''; endSearch(); return; }
    showFiles(ownFiles[f] || []);
    treeList.draw();
  }
  // Opens the folders above `f` and chooses it.
  function reveal(f) {
    for (let p = f < roots.length ? -1 : parentOf[f]; p >= 0; p = p < roots.length ? -1 : parentOf[p]) open[p] = 1;
    layoutTree();
    const i = shownFolders.indexOf(f);
    choose(f);
    if (i >= 0) focusTree(i);
  }
  for (const button of filesElement.querySelectorAll('.head button')) {
    button.addEventListener('click', () => {
      const key = button.dataset.key;
      if (sortKey === key) sortDown = !sortDown;
      else { sortKey = key; sortDown = false; }
      for (const header of filesElement.querySelectorAll('.head [aria-sort]'))
        header.setAttribute('aria-sort', header.contains(button) ? (sortDown ? 'descending' : 'ascending') : 'none');
      const keep = shownFiles[fileActive];
      sortInto(unsorted, (inOrder) => {
        shownFiles = inOrder;
        fileActive = Math.max(shownFiles.indexOf(keep), 0);
        fileList.show(fileActive);
        performance.mark('trevik-sorted');
      });
    });
  }

  // ---- The search: substring, or the tool's wildcard patterns.
  const query = byId('query');
  const escapeRegExp = (s) => s.replace(/[\\^$.*+?()[\]{}|\/-]/g, '\\$&');
  // The matcher of a pattern, on folded names; null for a plain substring.
  function patternOf(text) {
    if (!/[*?]/.test(text)) return null;
    if (text === '*' || text === '*.*') return () => true;
    let source = '';
    for (let k = 0; k < text.length; k++) {
      const c = text[k];
      const next = text[k + 1];
      if (H.dos) {
        // As the Windows name search reads a pattern.
        if (c === '*') source += next === '.' ? '(?:(?!\\.[^.]*$).)*' : '.*';
        else if (c === '?') source += '(?:[^.]|(?=\\.|$))';
        else if (c === '.' && (next === undefined || next === '*' || next === '?')) source += '(?:\\.|$)';
        else source += escapeRegExp(c);
      } else if (c === '*') {
        if (next !== '*') source += '.*';
      } else if (c === '?') {
        source += '.';
      } else {
        source += escapeRegExp(c);
      }
    }
    const expression = new RegExp('^' + source + '$', 'su');
    return (name) => expression.test(name);
  }
  let searchRun = 0;
  const channel = new MessageChannel();
  const tasks = [];
  channel.port1.onmessage = () => { const task = tasks.shift(); if (task) task(); };
  const later = (task) => { tasks.push(task); channel.port2.postMessage(0); };

  function search(text) {
    const run = ++searchRun;
    const needle = fold(text.normalize('NFC'));
    const pattern = patternOf(needle);
    const test = pattern || ((name) => name.includes(needle));
    const found = [];
    for (let f = 0; f < folderCount; f++) if (listedFolder[f] && test(foldedFolderName(f))) found.push(-f - 1);
    let at = 0;
    const step = () => {
      if (run !== searchRun) return;
      const end = performance.now() + SLICE_MS;
      while (at < filesRead) {
        const stop = Math.min(at + 4096, filesRead);
        for (; at < stop; at++) if (test(foldedName(at))) found.push(at);
        if (performance.now() > end) break;
      }
      if (at < filesRead) { later(step); return; }
      searching = true;
      showFiles(found);
      hits.textContent = found.length ? withNumber(W.hits, found.length) : W.noHits;
      performance.mark('trevik-search-done');
    };
    step();
  }
  function endSearch() {
    ++searchRun;
    searching = false;
    hits.textContent = '';
    showFiles(ownFiles[chosen] || []);
    treeList.draw();
  }
  query.addEventListener('input', () => {
    const text = query.value.trim();
    if (text) search(text);
    else endSearch();
  });
  query.addEventListener('keydown', (event) => {
    // Down or Enter: to the first hit.
    if ((event.key === 'ArrowDown' || event.key === 'Enter') && shownFiles.length) { event.preventDefault(); focusFile(0); }
  });

  // ---- The start: the tree at once, the files a block per task.
  const loading = byId('loading');
  for (let r = 0; r < roots.length; r++) open[r] = 1;
  sumBelow();
  layoutTree();
  let first = true;
  function readSome() {
    const end = performance.now() + SLICE_MS;
    while (blocksRead < blocks.length) {
      readBlock();
      if (performance.now() > end) break;
    }
    sumBelow();
    if (!searching) {
      const list = ownFiles[chosen] || [];
      if (list.length !== shownFiles.length || first) {
        const top = rowsElement.scrollTop, active = fileActive;
        showFiles(list);
        rowsElement.scrollTop = top;
        fileActive = active;
        fileList.draw();
      } else {
        describePlace();
      }
    }
    treeList.draw();
    if (first) {
      first = false;
      requestAnimationFrame(() => performance.mark('trevik-first-rows'));
    }
    if (blocksRead < blocks.length) {
      loading.textContent = withNumber(W.loading, Math.floor((100 * filesRead) / Math.max(total, 1)));
      later(readSome);
      return;
    }
    loading.textContent = '';
    performance.mark('trevik-loaded');
    document.documentElement.dataset.loaded = 'true';
    if (query.value.trim()) search(query.value.trim());
    foldAhead();
  }
  // The folded names, made ahead in small pieces, so that the first search is as quick as the next.
  let foldedUpTo = 0;
  function foldAhead() {
    const end = performance.now() + SLICE_MS / 2;
    while (foldedUpTo < filesRead && performance.now() < end) {
      const stop = Math.min(foldedUpTo + 2048, filesRead);
      for (; foldedUpTo < stop; foldedUpTo++) foldedName(foldedUpTo);
    }
    if (foldedUpTo < filesRead) setTimeout(foldAhead, 0);
    else performance.mark('trevik-folded');
  }
  addEventListener('resize', () => { treeList.draw(); fileList.draw(); });
  readSome();
})();
