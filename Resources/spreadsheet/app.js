// The spreadsheet page: a grid with formulas, kept in the page's own database, that opens and
// saves .xlsx and .csv workbooks through the application's "bridge" message handler.
(function () {
  'use strict';

  var TEXTS = {
    en: { open: 'Open…', saveXlsx: 'Save .xlsx', saveCsv: 'Save .csv', addRow: '+ Row', addColumn: '+ Column',
          clearAll: 'Clear', opened: 'Opened %1', unreadable: 'This file could not be read as a workbook',
          noBridge: 'Files can only be opened and saved inside the calculator',
          tooManyCells: 'This workbook has %1 cells (rows × columns: %2 × %3); the page holds at most %4, so it was not opened',
          tooManyRows: 'This workbook has %1 rows; the page holds at most %2, so it was not opened',
          tooManyColumns: 'This workbook has %1 columns; the page holds at most %2, so it was not opened',
          tooMuchWork: 'The formulas of this workbook read more than %1 cells in all, so the page stopped there: the cells it did not compute show #LIMIT!',
          tooLargeRange: 'A formula of this workbook reads more than %1 cells in one range or %2 cells in all, so the page did not compute it: it shows #REF!',
          tooManyBytes: 'This file has %1 MB; the spreadsheet opens files of at most %2 MB',
          setAside: 'The last workbook stopped the page, so it was set aside and the page starts empty',
          saveAside: 'Save set-aside copy…',
          notKept: 'The workbook could not be kept for the next start (%1); save it to a file to keep it',
          damaged: 'The kept workbook was damaged and could not be read (%1)',
          damagedCopy: 'The kept workbook was damaged (%1); this is its last copy that could still be read',
          readOnly: 'The spreadsheet\'s folder %1 cannot be written: this is the workbook kept there, but changes are not kept for the next start; save it to a file to keep it' },
    ru: { open: 'Открыть…', saveXlsx: 'Сохранить .xlsx', saveCsv: 'Сохранить .csv', addRow: '+ Строка',
          addColumn: '+ Столбец', clearAll: 'Очистить', opened: 'Открыт файл %1',
          unreadable: 'Этот файл не удалось прочитать как книгу', noBridge: 'Открывать и сохранять файлы можно только в калькуляторе',
          tooManyCells: 'В этой книге %1 ячеек (строк × столбцов: %2 × %3); страница вмещает не больше %4, поэтому книга не открыта',
          tooManyRows: 'В этой книге %1 строк; страница вмещает не больше %2, поэтому книга не открыта',
          tooManyColumns: 'В этой книге %1 столбцов; страница вмещает не больше %2, поэтому книга не открыта',
          tooMuchWork: 'Формулы этой книги читают больше %1 ячеек в сумме, поэтому страница остановилась: невычисленные ячейки показывают #LIMIT!',
          tooLargeRange: 'Формула этой книги читает больше %1 ячеек в одном диапазоне или %2 ячеек в сумме, поэтому страница её не вычислила: она показывает #REF!',
          tooManyBytes: 'Этот файл занимает %1 МБ; таблица открывает файлы не больше %2 МБ',
          setAside: 'Последняя книга остановила страницу, поэтому она отложена, а страница открыта пустой',
          saveAside: 'Сохранить отложенную копию…',
          notKept: 'Книгу не удалось сохранить до следующего запуска (%1); сохраните её в файл, чтобы не потерять',
          damaged: 'Сохранённая книга повреждена, прочитать её не удалось (%1)',
          damagedCopy: 'Сохранённая книга повреждена (%1); показана её последняя копия, которую удалось прочитать',
          readOnly: 'В папку таблицы %1 нельзя записывать: показана сохранённая там книга, но изменения не сохранятся до следующего запуска; сохраните её в файл, чтобы не потерять' }
  };
  // The workbook and the copy set aside are kept in the page's database, which holds what the disk
  // does: the page's local storage holds about 5 M characters, less than the text of a workbook the
  // page opens may take. Earlier pages kept them there, under OLD_CELLS and OLD_ASIDE.
  var DATABASE = 'tovrika.spreadsheet', SHELF = 'kept', CELLS = 'cells', ASIDE = 'setAside';
  var OLD_CELLS = 'tovrika.spreadsheet.cells', OLD_ASIDE = 'tovrika.spreadsheet.setAside';
  // Each page marks the workbook it shows under its own key, SHOWING and the page's id, and clears
  // the mark once it has drawn it; as long as the page lives it holds the lock of that name. Pages
  // in other windows share the storage, so a mark whose lock is free belongs to a page that ended
  // while showing that workbook, which then goes to ASIDE (a copy the user can save) instead of
  // stopping every later start as well. The marks stay in local storage: a mark is written before
  // the work it guards starts, in the same task, and the database writes only once a task has ended.
  var SHOWING = 'tovrika.spreadsheet.showing';
  var MARK = SHOWING + '.' + Date.now().toString(36) + Math.random().toString(36).slice(2);
  // What the grid can hold: it makes elements for every cell, so 50,000 cells already take seconds
  // to show and far more grow the page by gigabytes until it stops. Each row costs more than its
  // cells, and more the more rows there are: 5,000 rows took 4 s, 10,000 took 9 s and 20,000 took
  // 29 s on a busy machine, and a column of 50,000 stopped the page. Columns cost alike: a row of
  // 10,000 took 4 s, of 20,000 9 s and of 50,000 64 s. A larger workbook is refused. The bound on
  // a file's bytes is the application's own, on the same bytes: it sends no larger file.
  var MAX_CELLS = 50000, MAX_ROWS = 10000, MAX_COLS = 10000, MAX_BYTES = 8 * 1024 * 1024;
  var lang = String(window.OST_LANG || 'en').toLowerCase().split(/[-_]/)[0];
  var T = TEXTS[lang] || TEXTS.en;
  document.documentElement.lang = TEXTS[lang] ? lang : 'en';

  function status(text, isError) {
    var el = document.getElementById('status');
    el.textContent = text || '';
    el.className = isError ? 'error' : '';
  }

  function emptyGrid(cols, rows) {
    var data = [];
    for (var y = 0; y < rows; y++) { var row = []; for (var x = 0; x < cols; x++) row.push(''); data.push(row); }
    return data;
  }

  // A workbook's own size, without the grid's padding.
  function dimensions(data) {
    var cols = 0;
    data.forEach(function (r) { cols = Math.max(cols, r.length); });
    return { cols: cols, rows: data.length };
  }
  // Whether the grid holds a workbook of these dimensions.
  function fits(d) { return d.rows * d.cols <= MAX_CELLS && d.rows <= MAX_ROWS && d.cols <= MAX_COLS; }

  // The workbook padded towards an empty grid's 10 by 30 cells, but only as far as the grid still
  // holds: a long workbook gets fewer empty columns, never more cells than a workbook may have.
  function paddedSize(data) {
    var d = dimensions(data);
    var cols = Math.max(d.cols, Math.min(10, Math.floor(MAX_CELLS / Math.max(1, d.rows))));
    return { cols: cols, rows: Math.max(d.rows, Math.min(30, Math.floor(MAX_CELLS / Math.max(1, cols)))) };
  }

  function padded(data) {
    var d = paddedSize(data);
    var out = emptyGrid(d.cols, d.rows);
    data.forEach(function (r, y) { r.forEach(function (v, x) { out[y][x] = v == null ? '' : String(v); }); });
    return out;
  }

  // The cells of kept text, or null when it holds none.
  function cellsOf(text) {
    try { var d = JSON.parse(text); if (Array.isArray(d)) return d; } catch (e) {}
    return null;
  }

  // ---------------------------------------------------------------- keeping

  // A copy of the kept workbook beside the database, in local storage, while it is small enough
  // for it: the database's files may be damaged, and the browser engine then replaces the database
  // with an empty one. The copy is either the kept workbook or absent, never an older one.
  var COPY = 'tovrika.spreadsheet.copy', COPY_MAX = 1000000;
  function keepCopy(text, name) {
    try {
      if (text.length > COPY_MAX) localStorage.removeItem(COPY);
      else localStorage.setItem(COPY, JSON.stringify({ id: name, text: text }));
    } catch (e) {
      try { localStorage.removeItem(COPY); } catch (e2) {}
    }
  }
  function copyKept() {
    try {
      var copy = JSON.parse(localStorage.getItem(COPY));
      if (copy && typeof copy.text === 'string' && cellsOf(copy.text)) return copy;
    } catch (e) {}
    return null;
  }

  // Why the engine replaced the database with an empty one as the page opened it, or null.
  var damage = null;
  var database = null;
  function openDatabase() {
    if (!database) database = new Promise(function (resolve, reject) {
      var request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = function (event) {
        if (event.dataLoss && event.dataLoss !== 'none') damage = event.dataLossMessage || event.dataLoss;
        request.result.createObjectStore(SHELF);
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
    return database;
  }
  // Resolves once the transaction has completed, with what `work`'s answer gives then.
  function transact(mode, work) {
    return openDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(SHELF, mode), answer = work(tx.objectStore(SHELF));
        tx.oncomplete = function () { resolve(answer ? answer() : undefined); };
        tx.onabort = function () { reject(tx.error || new Error('aborted')); };
      });
    });
  }
  // The kept workbook's text and the name it was kept under, and the text of the copy set aside;
  // null for what is not there.
  function readKept() {
    return transact('readonly', function (shelf) {
      var cells = shelf.get(CELLS), aside = shelf.get(ASIDE);
      return function () {
        var kept = cells.result && typeof cells.result.text === 'string' ? cells.result : null;
        return { cells: kept && kept.text, id: kept && String(kept.id),
                 aside: typeof aside.result === 'string' ? aside.result : null };
      };
    });
  }
  // Each workbook is kept under a name of its own, so a mark can tell whether the workbook it stands
  // for is still the one kept.
  var keptNames = 0;
  function newName() { return MARK + '.' + (++keptNames); }
  // Puts the entries, or deletes those that are null, in one transaction.
  function writeKept(entries) {
    return transact('readwrite', function (shelf) {
      Object.keys(entries).forEach(function (key) {
        if (entries[key] === null) shelf.delete(key); else shelf.put(entries[key], key);
      });
    });
  }
  // Why a workbook could not be kept, in the database's words without their closing full stop.
  function notKept(error) {
    return T.notKept.replace('%1', String(error && (error.message || error.name) || error).replace(/\.$/, ''));
  }

  // The kept workbook and copy; what an earlier page left in local storage moves to the database.
  // While the database cannot take it, it stays there and the page shows it from there.
  function keptWorkbook() {
    var old = { cells: null, aside: null };
    try { old = { cells: localStorage.getItem(OLD_CELLS), aside: localStorage.getItem(OLD_ASIDE) }; } catch (e) {}
    var hasOld = old.cells !== null || old.aside !== null;
    function unmoved(error) {
      if (!hasOld) throw error;
      return { cells: old.cells, id: null, aside: old.aside, failed: notKept(error) };
    }
    return readKept().then(function (kept) {
      if (!hasOld) return kept;
      var moved = kept.cells !== null ? kept : { cells: old.cells, id: old.cells === null ? null : newName() };
      moved.aside = kept.aside !== null ? kept.aside : old.aside;
      var entries = {};
      entries[CELLS] = moved.cells === null ? null : { id: moved.id, text: moved.cells };
      entries[ASIDE] = moved.aside;
      return writeKept(entries).then(function () {
        try { localStorage.removeItem(OLD_CELLS); localStorage.removeItem(OLD_ASIDE); } catch (e) {}
        return moved;
      }, unmoved);
    }, unmoved);
  }

  // Every change of the workbook is kept, in the order made; the changes of one task go as one.
  // `keeping` resolves once every write asked for so far has ended. While `quiet`, the grid's own
  // events are the page's showing a workbook, not changes; until the page has started, the grid
  // holds nothing of the user's that could replace the kept workbook.
  var keeping = Promise.resolve(), keepDue = false, quiet = 1, ending = false;
  function keep(text, name) {
    keepCopy(text, name);
    var entries = {};
    entries[CELLS] = { id: name, text: text };
    var written = writeKept(entries).then(function () { return null; }, notKept);
    keeping = keeping.then(function () { return written; });
    written.then(function (failed) { if (failed) status(failed, true); });
  }
  function save() {
    if (quiet || ending || keepDue) return;
    keepDue = true;
    Promise.resolve().then(keepNow);
  }
  function keepNow() {
    if (!keepDue) return;
    keepDue = false;
    keep(JSON.stringify(rawData()), newName());
  }
  // Called by the application when it ends the page in order (a mode switch, a window closed, the
  // program quitting): once what the page has to keep is kept, its mark goes and it says so. The
  // page then shows nothing more, so a page ended before it has drawn a workbook does not count
  // as one the workbook stopped. A page that does not answer, because it hangs, keeps its mark.
  window.spreadsheetEnd = function () {
    keepNow();
    ending = true;
    keeping.then(function () {
      try { localStorage.removeItem(MARK); } catch (e) {}
      post({ action: 'ended' });
    });
    return true;
  };
  function ended() { return ending || window.spreadsheetEnding === true; }

  // Resolves once this page holds the lock of its mark, before it makes one: another page that
  // starts meanwhile must not take it for the mark of a page that stopped.
  function holdLock() {
    if (!navigator.locks) return Promise.resolve();
    return new Promise(function (held) {
      navigator.locks.request(MARK, function () { held(); return new Promise(function () {}); })
        .catch(function () { held(); });
    });
  }

  // Takes the marks of pages that ended while showing a workbook and gives what they held. Without
  // locks every mark counts as such.
  function takeStoppedMarks() {
    var keys = [];
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var key = localStorage.key(i);
        if (key.indexOf(SHOWING) === 0 && key !== MARK) keys.push(key);
      }
    } catch (e) {}
    function take(key) {
      var mark = null;
      try { mark = localStorage.getItem(key); localStorage.removeItem(key); } catch (e) {}
      return mark;
    }
    if (!navigator.locks) return Promise.resolve(keys.map(take));
    return Promise.all(keys.map(function (key) {
      return navigator.locks.request(key, { ifAvailable: true }, function (lock) { return lock ? take(key) : null; })
        .catch(function () { return null; });
    })).then(function (marks) { return marks.filter(function (mark) { return mark !== null; }); });
  }

  function sameCells(a, b) {
    try { return JSON.stringify(trimmed(JSON.parse(a))) === JSON.stringify(trimmed(JSON.parse(b))); } catch (e) {}
    return false;
  }

  // What to set aside of the workbooks that stopped pages were showing, given the kept workbook:
  // the copy to keep aside (null when none) and whether the kept workbook goes too, since it would
  // stop this page as well.
  function stoppedWorkbook(marks, kept) {
    var aside = null, dropKept = false;
    marks.forEach(function (text) {
      try {
        var mark = null;
        try { mark = JSON.parse(text); } catch (e) {}
        // A mark without its cells stands for the kept workbook it names (an earlier page's names
        // none): one kept since, or never kept as the page stopped first, did not stop it.
        var cells = null;
        if (mark && Array.isArray(mark.cells)) cells = JSON.stringify(mark.cells);
        else if (!dropKept && (!mark || mark.kept === undefined || mark.kept === kept.id)) cells = kept.cells;
        if (cells === null || !trimmed(JSON.parse(cells)).length) return;
        if (kept.cells !== null && sameCells(kept.cells, cells)) dropKept = true;
        aside = cells;
      } catch (e) {}
    });
    return { aside: aside, dropKept: dropKept };
  }

  // What a new page starts with: the kept workbook, unless a page ended while showing it or it is
  // larger than the grid holds; then it is set aside and the page starts empty. Resolves once what
  // was set aside is kept.
  function startData(marks, kept) {
    var stopped = stoppedWorkbook(marks, kept), data = cellsOf(kept.cells) || emptyGrid(10, 30);
    var start = { data: data, keptAs: kept.id, setAside: false, hasAside: kept.aside !== null,
                  failed: kept.failed || null };
    if (stopped.aside === null) {
      if (fits(dimensions(trimmed(data)))) return Promise.resolve(start);
      if (kept.cells === null) return Promise.resolve(start);
      stopped = { aside: kept.cells, dropKept: true };
    }
    var entries = {};
    entries[ASIDE] = stopped.aside;
    if (stopped.dropKept) entries[CELLS] = null;
    start.data = emptyGrid(10, 30);
    start.keptAs = null;
    return writeKept(entries).then(function () {
      start.setAside = start.hasAside = true;
      return start;
    }, function (error) {
      // Nothing was set aside: the kept workbook stays for the next start to try again.
      start.failed = notKept(error);
      return start;
    });
  }
  // Nothing clears the mark when the page stops while drawing. The mark holds the workbook's cells,
  // so the one that stopped the page is set aside even when another window has kept its own since;
  // a workbook too large for local storage is named by `keptAs`, the name it is kept under. Only
  // the last show's drawing clears the mark: the end of an earlier show's drawing, still due when
  // a later workbook comes, must not.
  var shows = 0;
  function show(data, keptAs) {
    if (ended()) return;
    var cells = padded(data), token = ++shows;
    try {
      localStorage.setItem(MARK, JSON.stringify({ cells: cells }));
    } catch (e) {
      // Too large for local storage: the mark stands for the kept workbook of that name.
      try { localStorage.setItem(MARK, JSON.stringify({ kept: keptAs })); } catch (e2) {}
    }
    var size = paddedSize(data);
    quiet++;
    try {
      setColumnCount(size.cols);
      table.options.minDimensions = [size.cols, Math.min(30, size.rows)];
      // The cell texts stay as they are while the grid computes them all, so formula values are
      // kept across formulas meanwhile.
      startWork(true);
      table.setData(cells);
      work.values = null;
    } finally {
      quiet--;
    }
    var drawn = function () {
      if (token !== shows) return;
      try { localStorage.removeItem(MARK); } catch (e) {}
    };
    requestAnimationFrame(function () { setTimeout(drawn, 0); });
  }
  // The grid draws and gives back only the columns it has: those it was made with and those
  // "+ Column" added, whatever the data it is given. So it gets the workbook's width first, while
  // it holds a single empty row, so that no cell of the last workbook is made or moved on the way.
  function setColumnCount(count) {
    var have = table.options.columns.length;
    if (have === count) return;
    table.options.minDimensions = [0, 0];
    table.setData(emptyGrid(have, 1));
    if (count > have) table.insertColumn(count - have);
    else table.deleteColumn(count, have - count);
  }
  // A page closed in an orderly way did not stop.
  window.addEventListener('pagehide', function () {
    try { localStorage.removeItem(MARK); } catch (e) {}
  });

  // The grid's order of a column, given its shown texts: numbers by their value, then text in its
  // own order, empty cells last either way. The grid's own compares the texts, so 2 came after 11.
  function ordering(descending) {
    function rank(text) { return text === '' ? 2 : numeric(text) ? 0 : 1; }
    return function (a, b) {
      var x = a[1], y = b[1], ranks = rank(x) - rank(y);
      if (ranks || x === '') return ranks;
      var order = rank(x) === 0 ? Number(x) - Number(y) : x < y ? -1 : x > y ? 1 : 0;
      return descending ? -order : order;
    };
  }

  // The grid starts empty: its own formula engine hands cell text to the script engine, so ours
  // replaces it before any cell with a formula is shown.
  // Every change of the cells or of the grid's shape is kept: an edit, a paste, a row or column
  // added, deleted or moved, a sort, and what undo and redo bring back (which the grid does without
  // its other events). A column's title is not part of a workbook, so it cannot be renamed.
  var options = {
    data: emptyGrid(10, 30),
    minDimensions: [10, 30],
    defaultColWidth: 90,
    allowExport: false,
    allowRenameColumn: false,
    // Its entry only tells the grid's own version.
    about: false,
    sorting: ordering
  };
  ['onafterchanges', 'oninsertrow', 'ondeleterow', 'oninsertcolumn', 'ondeletecolumn', 'onmoverow',
   'onmovecolumn', 'onsort', 'onundo', 'onredo'].forEach(function (name) { options[name] = save; });
  var table = jspreadsheet(document.getElementById('grid'), options);
  // Undo, redo and select all go to the grid whatever its own keys make of them: it types a "Z"
  // for Ctrl+Shift+Z. While a cell is edited, they are its field's.
  document.addEventListener('keydown', function (e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || table.edition) return;
    var key = e.code ? e.code.replace(/^Key/, '') : String.fromCharCode(e.keyCode), command = null;
    if (key === 'Z') command = e.shiftKey ? 'redo' : 'undo';
    else if (key === 'Y' && !e.shiftKey) command = 'redo';
    else if (key === 'A' && !e.shiftKey) command = 'selectAll';
    if (!command) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    api.spreadsheetCommand(command);
  }, true);
  // The grid's menu fails when nothing is selected yet: a first right click selects what is under
  // the pointer first, a cell, or the column or row of a title.
  document.addEventListener('contextmenu', function (e) {
    if (table.selectedCell || !e.target.getAttribute) return;
    var x = e.target.getAttribute('data-x'), y = e.target.getAttribute('data-y');
    var lastX = table.options.columns.length - 1, lastY = table.options.data.length - 1;
    if (x !== null && y !== null) table.updateSelectionFromCoords(x, y, x, y);
    else if (x !== null) table.updateSelectionFromCoords(x, 0, x, lastY);
    else if (y !== null) table.updateSelectionFromCoords(0, y, lastX, y);
  }, true);
  // The cells the grid computes in one go (a workbook shown, an edit and the formulas that follow
  // it) share one bound on the cells they read; the status says so once when they reach it.
  var work = null;
  function startWork(keepValues) {
    if (!work) Promise.resolve().then(endWork);
    work = SheetFormula.work(keepValues);
    return work;
  }
  function endWork() {
    var ended = work;
    work = null;
    if (!ended) return;
    var said = [];
    if (ended.refused)
      said.push(T.tooLargeRange.replace('%1', SheetFormula.MAX_RANGE.toLocaleString(lang))
        .replace('%2', SheetFormula.MAX_CELLS.toLocaleString(lang)));
    if (ended.over) said.push(T.tooMuchWork.replace('%1', SheetFormula.MAX_WORK.toLocaleString(lang)));
    if (said.length) status(said.join(' '), true);
  }
  // The grid keeps, for each cell, the list of formulas to recalculate when it changes; a set
  // beside each list keeps adding to it linear. A list the grid replaced gets a new set.
  var dependents = new Map();
  function addDependent(name, self) {
    var list = table.formula[name];
    if (!Array.isArray(list)) list = table.formula[name] = [];
    var known = dependents.get(name);
    if (!known || known.list !== list || known.length !== list.length) {
      known = { list: list, set: new Set(list), length: list.length };
      dependents.set(name, known);
    }
    if (known.set.has(self)) return;
    known.set.add(self);
    list.push(self);
    known.length = list.length;
  }
  table.executeFormula = function (expression, x, y) {
    // The grid recalculates a formula when a cell it reads changes.
    var self = SheetFormula.cellName(x, y), shared = work || startWork(false);
    SheetFormula.references(String(expression).slice(1), shared).forEach(function (name) {
      addDependent(name, self);
    });
    return SheetFormula.evaluate(table.options.data, expression, x, y, shared);
  };

  function rawData() { return table.getData(false).map(function (r) { return r.map(function (v) { return v == null ? '' : String(v); }); }); }
  // Shows a workbook the user opened or cleared, and keeps it; the status says when it cannot be.
  function load(data) {
    if (ended()) return;
    var name = newName();
    keepDue = false;
    show(data, name);
    keep(JSON.stringify(rawData()), name);
  }

  // ---------------------------------------------------------------- bridge

  function post(message) {
    var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bridge;
    if (!h) { status(T.noBridge, true); return; }
    h.postMessage(message);
  }

  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }

  function numeric(v) { return typeof v === 'string' && /^\s*-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(v); }

  function cellText(cell) {
    if (cell.formula) return '=' + cell.formula;
    var v = cell.value;
    if (v == null) return '';
    if (v instanceof Date) return v.toISOString().slice(0, 10);
    if (typeof v === 'object') {
      if (v.richText) return v.richText.map(function (p) { return p.text; }).join('');
      if (v.text != null) return String(v.text);
      if (v.result != null) return String(v.result);
      if (v.error) return String(v.error);
    }
    return String(v);
  }

  function readXlsx(bytes) {
    var wb = new ExcelJS.Workbook();
    return wb.xlsx.load(bytes.buffer).then(function () {
      var ws = wb.worksheets[0];
      var data = [];
      if (ws) ws.eachRow({ includeEmpty: true }, function (row, r) {
        row.eachCell({ includeEmpty: true }, function (cell, c) {
          while (data.length < r) data.push([]);
          data[r - 1][c - 1] = cellText(cell);
        });
      });
      return data;
    });
  }

  function readCsv(bytes) {
    var text = new TextDecoder('utf-8').decode(bytes);
    var parsed = Papa.parse(text.replace(/^\uFEFF/, ''), { skipEmptyLines: false });
    var data = parsed.data;
    if (data.length && data[data.length - 1].length === 1 && data[data.length - 1][0] === '') data.pop();
    return Promise.resolve(data);
  }

  // The number of bytes base64 text stands for: three for every four characters, less one for
  // each "=" that pads the last four.
  function decodedLength(text) {
    var padding = /==$/.test(text) ? 2 : /=$/.test(text) ? 1 : 0;
    return Math.floor((text.length - padding) * 3 / 4);
  }

  // Called by the application with the file's bytes and its lower-case extension.
  function loadWorkbookBase64(base64, extension) {
    var text = String(base64), bytes, length = decodedLength(text);
    if (length > MAX_BYTES) {
      // Megabytes (MiB) rounded up to tenths, so a file just over the limit does not read as the limit.
      status(T.tooManyBytes.replace('%1', (Math.ceil(length * 10 / 1048576) / 10).toFixed(1))
        .replace('%2', String(MAX_BYTES / 1048576)), true);
      return;
    }
    try { bytes = fromBase64(text); } catch (e) { status(T.unreadable, true); return; }
    var ext = String(extension || '');
    var reader = (ext === 'csv' || ext === 'txt' || ext === 'tsv') ? readCsv : readXlsx;
    reader(bytes).then(function (data) {
      var size = dimensions(data), cells = size.rows * size.cols;
      if (cells > MAX_CELLS) {
        status(T.tooManyCells.replace('%1', cells.toLocaleString(lang)).replace('%2', size.rows.toLocaleString(lang))
          .replace('%3', size.cols.toLocaleString(lang)).replace('%4', MAX_CELLS.toLocaleString(lang)), true);
        return;
      }
      if (size.rows > MAX_ROWS) {
        status(T.tooManyRows.replace('%1', size.rows.toLocaleString(lang)).replace('%2', MAX_ROWS.toLocaleString(lang)),
          true);
        return;
      }
      if (size.cols > MAX_COLS) {
        status(T.tooManyColumns.replace('%1', size.cols.toLocaleString(lang))
          .replace('%2', MAX_COLS.toLocaleString(lang)), true);
        return;
      }
      status(T.opened.replace('%1', ext ? '.' + ext : ''));
      load(data);
    }, function () { status(T.unreadable, true); });
  }

  // Called by the application on every skin change: true for light.
  window.__setSkin = function (light) {
    document.body.className = light ? 'light' : 'dark';
  };

  function trimmed(data) {
    var rows = data.map(function (r) { var n = r.length; while (n > 0 && r[n - 1] === '') n--; return r.slice(0, n); });
    while (rows.length && rows[rows.length - 1].length === 0) rows.pop();
    return rows;
  }

  function computed(x, y, formula, shared) {
    var v = SheetFormula.evaluate(table.options.data, formula, x, y, shared);
    return numeric(v) ? Number(v) : v;
  }

  function xlsxBytes() {
    var wb = new ExcelJS.Workbook();
    var ws = wb.addWorksheet('Sheet1'), shared = SheetFormula.work(true);
    trimmed(rawData()).forEach(function (row, y) {
      row.forEach(function (v, x) {
        if (v === '') return;
        var cell = ws.getCell(y + 1, x + 1);
        if (v.charAt(0) === '=') cell.value = { formula: v.slice(1), result: computed(x, y, v, shared) };
        else cell.value = numeric(v) ? Number(v) : v;
      });
    });
    return wb.xlsx.writeBuffer().then(function (buffer) { return new Uint8Array(buffer); });
  }

  function csvBytes() {
    return Promise.resolve(new TextEncoder().encode(Papa.unparse(trimmed(rawData()), { newline: '\n' }) + '\n'));
  }

  // What the page offers the application, once it has started.
  var api = {
    loadWorkbookBase64: loadWorkbookBase64,
    spreadsheetSave: function (kind) {
      var make = kind === 'csv' ? csvBytes : xlsxBytes;
      return make().then(function (bytes) {
        post({ action: 'save', name: 'Book.' + (kind === 'csv' ? 'csv' : 'xlsx'), data: toBase64(bytes) });
      });
    },
    spreadsheetOpen: function () { post({ action: 'open' }); },
    spreadsheetData: function () { return trimmed(rawData()); },
    spreadsheetValue: function (x, y) { return String(table.getValueFromCoords(x, y, true)); },
    spreadsheetSetCell: function (x, y, value) { table.setValueFromCoords(x, y, String(value)); },
    // The window's Edit menu and its keys: undo, redo, cut, copy, paste and select all act on the
    // grid, as its own keys do; the application holds the clipboard. While a cell is edited its
    // field takes them instead, and the answer says so.
    spreadsheetCommand: function (name, text) {
      if (table.edition) return { field: true };
      if (name === 'undo') table.undo();
      else if (name === 'redo') table.redo();
      else if (name === 'selectAll') table.selectAll();
      else if (!table.selectedCell) return {};
      else if (name === 'copy' || name === 'cut') {
        var copied = table.copy(true, undefined, true);
        if (name === 'cut') table.setValue(table.highlighted, '');
        return { copied: copied };
      } else if (name === 'paste' && text) table.paste(table.selectedCell[0], table.selectedCell[1], String(text));
      return {};
    }
  };

  // ---------------------------------------------------------------- toolbar

  function saveAside() {
    readKept().then(function (kept) { return kept.aside; }, function (error) {
      // An earlier page's copy stays in local storage while the database cannot be read.
      var old = null;
      try { old = localStorage.getItem(OLD_ASIDE); } catch (e) {}
      if (old === null) throw error;
      return old;
    }).then(function (aside) {
      var cells = cellsOf(aside);
      if (!cells) return;
      var bytes = new TextEncoder().encode(Papa.unparse(trimmed(cells), { newline: '\n' }) + '\n');
      post({ action: 'save', name: 'Set aside.csv', data: toBase64(bytes) });
    }, function (error) { status(notKept(error), true); });
  }

  var actions = {
    open: api.spreadsheetOpen,
    saveAside: saveAside,
    saveXlsx: function () { api.spreadsheetSave('xlsx'); },
    saveCsv: function () { api.spreadsheetSave('csv'); },
    addRow: function () { table.insertRow(); },
    addColumn: function () { table.insertColumn(); },
    clearAll: function () { load([]); }
  };
  Object.keys(actions).forEach(function (id) { document.getElementById(id).textContent = T[id]; });

  // What is kept, said and shown when the database was damaged: the copy beside it when there is
  // one, which goes back into the new database.
  function recovered(kept) {
    if (damage === null || kept.cells !== null) return kept;
    var reason = String(damage).replace(/\.$/, ''), copy = copyKept();
    if (!copy) return Object.assign({}, kept, { failed: T.damaged.replace('%1', reason) });
    var entries = {};
    entries[CELLS] = { id: copy.id, text: copy.text };
    return writeKept(entries).then(function () { return null; }, notKept).then(function (failed) {
      return Object.assign({}, kept, { cells: copy.text, id: copy.id,
                                       failed: T.damagedCopy.replace('%1', reason) + (failed ? '. ' + failed : '') });
    });
  }

  // The page starts once it holds its lock, has read what is kept and has set aside what stopped
  // other pages. A page that cannot read its database starts empty and says why.
  holdLock().then(function () {
    var kept = keptWorkbook().then(recovered, function (error) {
      return { cells: null, aside: null, failed: notKept(error) };
    });
    return Promise.all([takeStoppedMarks(), kept]);
  }).then(function (taken) {
    return startData(taken[0], taken[1]);
  }).then(function (start) {
    if (ended()) return;
    show(start.data, start.keptAs);
    quiet--;
    Object.keys(api).forEach(function (name) { window[name] = api[name]; });
    Object.keys(actions).forEach(function (id) { document.getElementById(id).addEventListener('click', actions[id]); });
    document.getElementById('saveAside').hidden = !start.hasAside;
    if (start.setAside) status(T.setAside, true);
    else if (start.failed) status(start.failed, true);
    else if (window.OST_READ_ONLY) status(T.readOnly.replace('%1', String(window.OST_READ_ONLY)), true);
  });
})();
