// The spreadsheet page: a grid with formulas, kept in the page's own storage, that opens and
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
          saveAside: 'Save set-aside copy…' },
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
          saveAside: 'Сохранить отложенную копию…' }
  };
  var STORE = 'tovrika.spreadsheet.cells';
  // Each page marks the workbook it shows under its own key, SHOWING and the page's id, and clears
  // the mark once it has drawn it; as long as the page lives it holds the lock of that name. Pages
  // in other windows share the storage, so a mark whose lock is free belongs to a page that ended
  // while showing that workbook, which then goes to ASIDE (a copy the user can save) instead of
  // stopping every later start as well.
  var SHOWING = 'tovrika.spreadsheet.showing', ASIDE = 'tovrika.spreadsheet.setAside';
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

  function stored() {
    try { var d = JSON.parse(localStorage.getItem(STORE)); if (Array.isArray(d)) return d; } catch (e) {}
    return emptyGrid(10, 30);
  }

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

  // Sets aside the workbooks that stopped pages were showing; the stored workbook too when it is
  // one of them, since it would stop this page as well. True when something was set aside.
  function setAsideStopped(marks) {
    var any = false;
    marks.forEach(function (text) {
      try {
        var mark = null, kept = localStorage.getItem(STORE);
        try { mark = JSON.parse(text); } catch (e) {}
        // A mark without its cells stands for the stored workbook.
        var cells = mark && Array.isArray(mark.cells) ? JSON.stringify(mark.cells) : kept;
        if (cells === null || !trimmed(JSON.parse(cells)).length) return;
        if (kept !== null && sameCells(kept, cells)) localStorage.removeItem(STORE);
        localStorage.setItem(ASIDE, cells);
        any = true;
      } catch (e) {}
    });
    return any;
  }

  // The stored workbook, unless a page ended while showing it or it is larger than the grid
  // holds: then it is set aside and the page starts empty.
  var setAsideNow = false;
  function startData(stoppedMarks) {
    setAsideNow = setAsideStopped(stoppedMarks);
    if (setAsideNow) return emptyGrid(10, 30);
    var data = stored();
    if (fits(dimensions(trimmed(data)))) return data;
    try {
      var kept = localStorage.getItem(STORE);
      if (kept !== null) {
        localStorage.setItem(ASIDE, kept);
        setAsideNow = true;
      }
      localStorage.removeItem(STORE);
    } catch (e) {}
    return emptyGrid(10, 30);
  }
  // Nothing clears the mark when the page ends while drawing. The mark holds the workbook's cells,
  // so the one that stopped the page is set aside even when another window has stored its own
  // since. Only the last show's drawing clears it: the end of an earlier show's drawing, still due
  // when a later workbook comes, must not.
  var shows = 0;
  function show(data) {
    var cells = padded(data), token = ++shows;
    try {
      localStorage.setItem(MARK, JSON.stringify({ cells: cells }));
    } catch (e) {
      // Too large to keep twice: the mark stands for the stored workbook.
      try { localStorage.setItem(MARK, '{}'); } catch (e2) {}
    }
    var size = paddedSize(data);
    setColumnCount(size.cols);
    table.options.minDimensions = [size.cols, Math.min(30, size.rows)];
    // The cell texts stay as they are while the grid computes them all, so formula values are
    // kept across formulas meanwhile.
    startWork(true);
    table.setData(cells);
    work.values = null;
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

  // The grid starts empty: its own formula engine hands cell text to the script engine, so ours
  // replaces it before any cell with a formula is shown.
  var table = jspreadsheet(document.getElementById('grid'), {
    data: emptyGrid(10, 30),
    minDimensions: [10, 30],
    defaultColWidth: 90,
    allowExport: false,
    onafterchanges: save
  });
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
  function save() { try { localStorage.setItem(STORE, JSON.stringify(rawData())); } catch (e) {} }
  function load(data) { show(data); save(); }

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
      load(data);
      status(T.opened.replace('%1', ext ? '.' + ext : ''));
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
    spreadsheetSetCell: function (x, y, value) { table.setValueFromCoords(x, y, String(value)); }
  };

  // ---------------------------------------------------------------- toolbar

  function saveAside() {
    var kept = null;
    try { kept = JSON.parse(localStorage.getItem(ASIDE)); } catch (e) {}
    if (!Array.isArray(kept)) return;
    var bytes = new TextEncoder().encode(Papa.unparse(trimmed(kept), { newline: '\n' }) + '\n');
    post({ action: 'save', name: 'Set aside.csv', data: toBase64(bytes) });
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

  // The page starts once it holds its lock and has set aside what stopped other pages.
  holdLock().then(takeStoppedMarks).then(function (stoppedMarks) {
    show(startData(stoppedMarks));
    Object.keys(api).forEach(function (name) { window[name] = api[name]; });
    Object.keys(actions).forEach(function (id) { document.getElementById(id).addEventListener('click', actions[id]); });
    var hasAside = false;
    try { hasAside = localStorage.getItem(ASIDE) !== null; } catch (e) {}
    document.getElementById('saveAside').hidden = !hasAside;
    if (setAsideNow) status(T.setAside, true);
  });
})();
