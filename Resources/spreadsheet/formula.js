// The page's formula evaluator: cell formulas are parsed and computed here, never handed to the
// script engine, so a workbook's formula can only name cells, numbers, texts and the functions
// below. Errors are the usual "#..." texts.
(function () {
  'use strict';

  var MAX_LENGTH = 8192, MAX_DEPTH = 64, MAX_RANGE = 100000;
  // Cells one evaluation may read through ranges, over all of them and the formulas it reaches:
  // a short formula can name hundreds of large ranges. References spell out as many at most.
  var MAX_CELLS = 1000000;
  // Cells all the formulas computed in one go (a workbook shown, an edit and what follows it) may
  // read and name together: one formula is bounded above, but 45,000 of them each reading 5,000
  // cells held the page for minutes. Past it a formula is "#LIMIT!".
  var MAX_WORK = 10000000;
  // Parsing and computing a formula costs about as much as reading this many cells.
  var FORMULA_WORK = 20;
  // Beyond it y + 1 === y, and a loop over rows would never end: such a cell is "#REF!".
  var MAX_ROW = Number.MAX_SAFE_INTEGER - 1;

  function Err(code) { this.code = code; }
  var NAME = new Err('#NAME?'), VALUE = new Err('#VALUE!'), DIV0 = new Err('#DIV/0!'), NUM = new Err('#NUM!'),
      REF = new Err('#REF!'), ERROR = new Err('#ERROR'), LIMIT = new Err('#LIMIT!');
  function isErr(v) { return v instanceof Err; }

  // ------------------------------------------------------------------ cell names

  function columnIndex(letters) {
    var n = 0;
    for (var i = 0; i < letters.length; i++) n = n * 26 + (letters.charCodeAt(i) - 64);
    return n - 1;
  }
  function columnName(x) {
    var s = '';
    for (x = x + 1; x > 0; x = Math.floor((x - 1) / 26)) s = String.fromCharCode(65 + (x - 1) % 26) + s;
    return s;
  }
  function cellName(x, y) { return columnName(x) + (y + 1); }

  // ------------------------------------------------------------------ tokens

  var TOKEN = /\s*(?:(\d+\.?\d*(?:[eE][-+]?\d+)?|\.\d+(?:[eE][-+]?\d+)?)|("(?:[^"]|"")*")|(\$?[A-Za-z]{1,3}\$?\d+(?![A-Za-z0-9_.(]))|([A-Za-z_][A-Za-z0-9_.]*)|(<>|<=|>=|[-+*\/^&=<>%(),;:]))/y;

  function tokenize(text) {
    var tokens = [], pos = 0;
    while (pos < text.length) {
      if (/^\s*$/.test(text.slice(pos))) break;
      TOKEN.lastIndex = pos;
      var m = TOKEN.exec(text);
      if (!m) return null;
      pos = TOKEN.lastIndex;
      if (m[1] !== undefined) tokens.push({ t: 'num', v: Number(m[1]) });
      else if (m[2] !== undefined) tokens.push({ t: 'str', v: m[2].slice(1, -1).replace(/""/g, '"') });
      else if (m[3] !== undefined) {
        var r = /^\$?([A-Za-z]+)\$?(\d+)$/.exec(m[3]), row = Number(r[2]);
        tokens.push({ t: 'ref', x: columnIndex(r[1].toUpperCase()), y: row - 1, bad: row > MAX_ROW });
      } else if (m[4] !== undefined) tokens.push({ t: 'name', v: m[4].toUpperCase() });
      else tokens.push({ t: 'op', v: m[5] === ';' ? ',' : m[5] });
    }
    return tokens;
  }

  // ------------------------------------------------------------------ parser

  // Precedence, lowest first: comparison, "&", "+ -", "* /", "^", unary sign, "%".
  function parse(text) {
    var tokens = tokenize(text);
    if (!tokens || !tokens.length) return null;
    var i = 0, depth = 0;
    function peek(v) { var t = tokens[i]; return t && t.t === 'op' && t.v === v; }
    function take(v) { if (peek(v)) { i++; return true; } return false; }
    function fail() { throw ERROR; }
    function nest(f) { if (++depth > MAX_DEPTH) fail(); var n = f(); depth--; return n; }

    function binary(next, ops) {
      return function () {
        var node = next();
        for (;;) {
          var t = tokens[i];
          if (!t || t.t !== 'op' || ops.indexOf(t.v) < 0) return node;
          i++;
          node = { t: 'bin', op: t.v, a: node, b: next() };
        }
      };
    }
    var comparison, concat, additive, multiplicative;
    function power() {
      var node = unary();
      while (take('^')) node = { t: 'bin', op: '^', a: node, b: unary() };
      return node;
    }
    function unary() {
      if (take('-')) return nest(function () { return { t: 'neg', a: unary() }; });
      if (take('+')) return nest(unary);
      return percent();
    }
    function percent() {
      var node = primary();
      while (take('%')) node = { t: 'pct', a: node };
      return node;
    }
    function primary() {
      var t = tokens[i++];
      if (!t) fail();
      if (t.t === 'num' || t.t === 'str') return { t: 'lit', v: t.v };
      if (t.t === 'ref') {
        if (take(':')) {
          var e = tokens[i++];
          if (!e || e.t !== 'ref') fail();
          if (t.bad || e.bad) return { t: 'lit', v: REF };
          return { t: 'range', x1: Math.min(t.x, e.x), y1: Math.min(t.y, e.y), x2: Math.max(t.x, e.x), y2: Math.max(t.y, e.y) };
        }
        return t.bad ? { t: 'lit', v: REF } : { t: 'ref', x: t.x, y: t.y };
      }
      if (t.t === 'name') {
        if (take('(')) {
          var args = [];
          if (!take(')')) {
            do args.push(nest(comparison)); while (take(','));
            if (!take(')')) fail();
          }
          return { t: 'call', name: t.v, args: args };
        }
        if (t.v === 'TRUE' || t.v === 'FALSE') return { t: 'lit', v: t.v === 'TRUE' };
        return { t: 'lit', v: NAME };
      }
      if (t.t === 'op' && t.v === '(') {
        var inner = nest(comparison);
        if (!take(')')) fail();
        return inner;
      }
      return fail();
    }
    multiplicative = binary(power, ['*', '/']);
    additive = binary(multiplicative, ['+', '-']);
    concat = binary(additive, ['&']);
    comparison = binary(concat, ['=', '<>', '<', '>', '<=', '>=']);

    try {
      var tree = comparison();
      return i === tokens.length ? tree : null;
    } catch (e) {
      if (e === ERROR) return null;
      throw e;
    }
  }

  // ------------------------------------------------------------------ values

  function Range(values) { this.values = values; }

  function toNumber(v) {
    if (isErr(v)) return v;
    if (v === null || v === '') return 0;
    if (typeof v === 'number') return v;
    if (typeof v === 'boolean') return v ? 1 : 0;
    var s = String(v).trim();
    if (/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?%?$/.test(s))
      return s.charAt(s.length - 1) === '%' ? Number(s.slice(0, -1)) / 100 : Number(s);
    return VALUE;
  }
  function toText(v) {
    if (v === null) return '';
    if (typeof v === 'boolean') return v ? 'TRUE' : 'FALSE';
    if (typeof v === 'number') return formatNumber(v);
    return String(v);
  }
  function toBool(v) {
    if (isErr(v)) return v;
    if (typeof v === 'boolean') return v;
    if (v === null) return false;
    if (typeof v === 'string') {
      var u = v.toUpperCase();
      if (u === 'TRUE') return true;
      if (u === 'FALSE') return false;
      return VALUE;
    }
    return v !== 0;
  }
  // Fifteen significant digits, as spreadsheets show them, so 0.1+0.2 reads 0.3.
  function formatNumber(n) { return String(Number(n.toPrecision(15))); }
  function number(n) { return isFinite(n) ? n : NUM; }

  // The numbers among arguments: from ranges only the numeric cells, given values converted.
  function numbers(args) {
    var out = [];
    for (var k = 0; k < args.length; k++) {
      var a = args[k];
      if (a instanceof Range) {
        for (var j = 0; j < a.values.length; j++) {
          var v = a.values[j];
          if (isErr(v)) return v;
          if (typeof v === 'number') out.push(v);
        }
      } else {
        var n = toNumber(a);
        if (isErr(n)) return n;
        out.push(n);
      }
    }
    return out;
  }
  function scalar(v) {
    if (v instanceof Range) return v.values.length === 1 ? v.values[0] : VALUE;
    return v;
  }
  function aggregate(f) {
    return function (args) { var ns = numbers(args); return isErr(ns) ? ns : f(ns); };
  }
  function math(f, arity) {
    return function (args) {
      if (args.length !== arity) return VALUE;
      var ns = [];
      for (var k = 0; k < args.length; k++) {
        var n = toNumber(scalar(args[k]));
        if (isErr(n)) return n;
        ns.push(n);
      }
      return number(f.apply(null, ns));
    };
  }
  function text(f) {
    return function (args) {
      var vs = [];
      for (var k = 0; k < args.length; k++) {
        var v = scalar(args[k]);
        if (isErr(v)) return v;
        vs.push(v);
      }
      return f.apply(null, vs);
    };
  }
  function roundTo(n, digits, how) {
    var f = Math.pow(10, Math.trunc(digits));
    var m = Math.abs(n) * f;
    var r = how === 'up' ? Math.ceil(m - 1e-9) : how === 'down' ? Math.floor(m + 1e-9) : Math.round(m + 1e-9);
    return Math.sign(n) * r / f;
  }

  // Looked up only as own entries of an object without a prototype: no name reaches anything else.
  var FUNCTIONS = Object.create(null);
  FUNCTIONS.SUM = aggregate(function (ns) { return ns.reduce(function (a, b) { return a + b; }, 0); });
  FUNCTIONS.PRODUCT = aggregate(function (ns) { return ns.reduce(function (a, b) { return a * b; }, 1); });
  FUNCTIONS.AVERAGE = aggregate(function (ns) {
    return ns.length ? ns.reduce(function (a, b) { return a + b; }, 0) / ns.length : DIV0;
  });
  // A loop, not Math.min.apply: a call's arguments must fit on the stack, and ranges may not.
  function extreme(ns, less) {
    if (!ns.length) return 0;
    var m = ns[0];
    for (var k = 1; k < ns.length; k++) if (isNaN(ns[k]) || less(ns[k], m)) m = ns[k];
    return m;
  }
  FUNCTIONS.MIN = aggregate(function (ns) { return extreme(ns, function (a, b) { return a < b; }); });
  FUNCTIONS.MAX = aggregate(function (ns) { return extreme(ns, function (a, b) { return a > b; }); });
  FUNCTIONS.MEDIAN = aggregate(function (ns) {
    if (!ns.length) return NUM;
    var s = ns.slice().sort(function (a, b) { return a - b; }), h = s.length >> 1;
    return s.length % 2 ? s[h] : (s[h - 1] + s[h]) / 2;
  });
  FUNCTIONS.COUNT = function (args) {
    var n = 0;
    args.forEach(function (a) {
      if (a instanceof Range) a.values.forEach(function (v) { if (typeof v === 'number') n++; });
      else if (!isErr(toNumber(a))) n++;
    });
    return n;
  };
  FUNCTIONS.COUNTA = function (args) {
    var n = 0;
    args.forEach(function (a) {
      if (a instanceof Range) a.values.forEach(function (v) { if (v !== null && v !== '') n++; });
      else n++;
    });
    return n;
  };
  FUNCTIONS.ABS = math(Math.abs, 1);
  FUNCTIONS.INT = math(Math.floor, 1);
  FUNCTIONS.SQRT = math(function (n) { return n < 0 ? NaN : Math.sqrt(n); }, 1);
  FUNCTIONS.EXP = math(Math.exp, 1);
  FUNCTIONS.LN = math(function (n) { return n <= 0 ? NaN : Math.log(n); }, 1);
  FUNCTIONS.LOG10 = math(function (n) { return n <= 0 ? NaN : Math.log10(n); }, 1);
  FUNCTIONS.LOG = function (args) {
    return math(function (n, b) { return n <= 0 || b <= 0 || b === 1 ? NaN : Math.log(n) / Math.log(b); }, 2)(
      args.length === 1 ? [args[0], 10] : args);
  };
  FUNCTIONS.SIN = math(Math.sin, 1);
  FUNCTIONS.COS = math(Math.cos, 1);
  FUNCTIONS.TAN = math(Math.tan, 1);
  FUNCTIONS.PI = math(function () { return Math.PI; }, 0);
  FUNCTIONS.POWER = math(Math.pow, 2);
  FUNCTIONS.MOD = function (args) {
    return math(function (a, b) { return b === 0 ? DIV0 : a - b * Math.floor(a / b); }, 2)(args);
  };
  FUNCTIONS.ROUND = function (args) {
    return math(function (n, d) { return roundTo(n, d, 'half'); }, 2)(args.length === 1 ? [args[0], 0] : args);
  };
  FUNCTIONS.ROUNDUP = math(function (n, d) { return roundTo(n, d, 'up'); }, 2);
  FUNCTIONS.ROUNDDOWN = math(function (n, d) { return roundTo(n, d, 'down'); }, 2);
  FUNCTIONS.CONCATENATE = FUNCTIONS.CONCAT = function (args) {
    var s = '';
    for (var k = 0; k < args.length; k++) {
      var vs = args[k] instanceof Range ? args[k].values : [args[k]];
      for (var j = 0; j < vs.length; j++) {
        if (isErr(vs[j])) return vs[j];
        s += toText(vs[j]);
      }
    }
    return s;
  };
  FUNCTIONS.LEN = text(function (v) { return toText(v).length; });
  FUNCTIONS.UPPER = text(function (v) { return toText(v).toUpperCase(); });
  FUNCTIONS.LOWER = text(function (v) { return toText(v).toLowerCase(); });
  FUNCTIONS.TRIM = text(function (v) { return toText(v).trim().replace(/ +/g, ' '); });
  FUNCTIONS.LEFT = text(function (v, n) {
    n = n === undefined ? 1 : toNumber(n);
    return isErr(n) ? n : n < 0 ? VALUE : toText(v).slice(0, n);
  });
  FUNCTIONS.RIGHT = text(function (v, n) {
    n = n === undefined ? 1 : toNumber(n);
    return isErr(n) ? n : n < 0 ? VALUE : n === 0 ? '' : toText(v).slice(-n);
  });
  FUNCTIONS.AND = function (args) {
    var r = true;
    for (var k = 0; k < args.length; k++) {
      var vs = args[k] instanceof Range ? args[k].values : [args[k]];
      for (var j = 0; j < vs.length; j++) { var b = toBool(vs[j]); if (isErr(b)) return b; r = r && b; }
    }
    return r;
  };
  FUNCTIONS.OR = function (args) {
    var r = false;
    for (var k = 0; k < args.length; k++) {
      var vs = args[k] instanceof Range ? args[k].values : [args[k]];
      for (var j = 0; j < vs.length; j++) { var b = toBool(vs[j]); if (isErr(b)) return b; r = r || b; }
    }
    return r;
  };
  FUNCTIONS.NOT = text(function (v) { var b = toBool(v); return isErr(b) ? b : !b; });
  // IF and IFERROR evaluate only the branch they return.
  var LAZY = Object.create(null);
  LAZY.IF = function (nodes, ev) {
    if (nodes.length < 2 || nodes.length > 3) return VALUE;
    var c = toBool(scalar(ev(nodes[0])));
    if (isErr(c)) return c;
    return c ? ev(nodes[1]) : nodes.length === 3 ? ev(nodes[2]) : false;
  };
  LAZY.IFERROR = function (nodes, ev) {
    if (nodes.length !== 2) return VALUE;
    var v = scalar(ev(nodes[0]));
    return isErr(v) ? ev(nodes[1]) : v;
  };

  // ------------------------------------------------------------------ evaluation

  function compare(a, b) {
    if (typeof a === 'string' && typeof b === 'string') {
      a = a.toLowerCase(); b = b.toLowerCase();
    } else if (a === null || b === null) {
      if (a === null) a = typeof b === 'string' ? '' : typeof b === 'boolean' ? false : 0;
      if (b === null) b = typeof a === 'string' ? '' : typeof a === 'boolean' ? false : 0;
    } else if (typeof a !== typeof b) {
      // Numbers sort before texts, texts before truth values.
      var rank = { number: 0, string: 1, boolean: 2 };
      return rank[typeof a] - rank[typeof b];
    }
    return a < b ? -1 : a > b ? 1 : 0;
  }

  function binaryOp(op, a, b) {
    a = scalar(a); b = scalar(b);
    if (isErr(a)) return a;
    if (isErr(b)) return b;
    if (op === '&') return toText(a) + toText(b);
    if (op === '=' || op === '<>' || op === '<' || op === '>' || op === '<=' || op === '>=') {
      var c = compare(a, b);
      return op === '=' ? c === 0 : op === '<>' ? c !== 0 : op === '<' ? c < 0 : op === '>' ? c > 0 :
        op === '<=' ? c <= 0 : c >= 0;
    }
    var x = toNumber(a), y = toNumber(b);
    if (isErr(x)) return x;
    if (isErr(y)) return y;
    switch (op) {
      case '+': return x + y;
      case '-': return x - y;
      case '*': return x * y;
      case '/': return y === 0 ? DIV0 : x / y;
      default: return number(Math.pow(x, y));
    }
  }

  // Computes one formula (the text after "="). `cell(x, y)` gives a referenced cell's value:
  // null when empty, a number, a text, or the result of its own formula. `budget.cells` is what
  // its ranges may still read; a range past it is "#REF!". `budget.work`, when given, is what is
  // left of the cells shared with other formulas; a reference past it is "#LIMIT!".
  function spend(work, size) {
    if (!work) return true;
    if (size > work.cells) {
      work.cells = 0;
      work.over = true;
      return false;
    }
    work.cells -= size;
    return true;
  }
  function compute(text, cell, budget) {
    if (String(text).length > MAX_LENGTH) return ERROR;
    if (!spend(budget.work, FORMULA_WORK)) return LIMIT;
    var tree = parse(String(text));
    if (!tree) return ERROR;
    function ev(node) {
      switch (node.t) {
        case 'lit': return node.v;
        case 'ref': return spend(budget.work, 1) ? cell(node.x, node.y) : LIMIT;
        case 'range': {
          var size = (node.x2 - node.x1 + 1) * (node.y2 - node.y1 + 1);
          if (size > MAX_RANGE || size > budget.cells) {
            budget.refused++;
            // The page says why the cell shows "#REF!".
            if (budget.work) budget.work.refused = true;
            return REF;
          }
          if (!spend(budget.work, size)) return LIMIT;
          budget.cells -= size;
          var values = [];
          for (var y = node.y1; y <= node.y2; y++)
            for (var x = node.x1; x <= node.x2; x++) values.push(cell(x, y));
          return new Range(values);
        }
        case 'neg': { var n = toNumber(scalar(ev(node.a))); return isErr(n) ? n : -n; }
        case 'pct': { var p = toNumber(scalar(ev(node.a))); return isErr(p) ? p : p / 100; }
        case 'bin': return binaryOp(node.op, ev(node.a), ev(node.b));
        case 'call': {
          if (LAZY[node.name]) return LAZY[node.name](node.args, ev);
          var f = FUNCTIONS[node.name];
          if (!f) return NAME;
          return f(node.args.map(ev));
        }
      }
      return ERROR;
    }
    return scalar(ev(tree));
  }

  // The cells a formula reads, as names like "B3" (ranges spelt out), for recalculation.
  // With `work`, the names are taken from it too, and stop where it runs out.
  function references(text, work) {
    var tokens = tokenize(String(text)) || [], out = [], left = MAX_CELLS;
    for (var k = 0; k < tokens.length; k++) {
      var t = tokens[k];
      if (t.t !== 'ref') continue;
      var e = tokens[k + 1] && tokens[k + 1].v === ':' && tokens[k + 2] && tokens[k + 2].t === 'ref' ? tokens[k + 2] : t;
      if (e !== t) k += 2;
      if (t.bad || e.bad) continue;
      var x1 = Math.min(t.x, e.x), x2 = Math.max(t.x, e.x), y1 = Math.min(t.y, e.y), y2 = Math.max(t.y, e.y);
      var size = (x2 - x1 + 1) * (y2 - y1 + 1);
      if (size > MAX_RANGE || size > left) continue;
      if (!spend(work, size)) break;
      left -= size;
      for (var y = y1; y <= y2; y++) for (var x = x1; x <= x2; x++) out.push(cellName(x, y));
    }
    return out;
  }

  // A computed value as the grid shows it.
  function display(v) {
    if (isErr(v)) return v.code;
    if (v === null) return '0';
    return toText(v);
  }

  // A raw cell text as a value: empty, a number, or the text itself.
  function cellValue(raw) {
    if (raw === null || raw === undefined) return null;
    var s = String(raw);
    if (s.trim() === '') return null;
    var n = toNumber(s);
    return isErr(n) || /%\s*$/.test(s) ? s : n;
  }

  // The work shared by formulas computed in one go. With `cells`, formula values are kept across
  // them too, for as long as no cell text changes: a chain of formulas is then computed once, not
  // once for every formula that reaches it. `over` says the bound on all of them was reached,
  // `refused` that a range was larger than one formula may read.
  function newWork(keepValues) {
    return { cells: MAX_WORK, over: false, refused: false, values: keepValues ? Object.create(null) : null };
  }

  // Evaluates `expression` (a formula with its "=") as the formula of cell (x, y) over the grid
  // `data` (rows of raw cell texts). Each formula it reaches is computed once; one that reaches
  // back to itself gives "#REF!".
  function evaluate(data, expression, x, y, work) {
    var done = Object.create(null), busy = Object.create(null),
        budget = { cells: MAX_CELLS, refused: 0, work: work || null }, cycles = 0;
    var kept = work && work.values;
    function value(cx, cy) {
      var row = data[cy], raw = row ? row[cx] : undefined;
      if (typeof raw !== 'string' || raw.charAt(0) !== '=') return cellValue(raw);
      var key = cellName(cx, cy);
      if (key in done) return done[key];
      if (busy[key]) {
        cycles++;
        return REF;
      }
      // A value kept from another formula costs this one's budget what it cost to compute, so
      // the result is the same as computing it again.
      var known = kept && kept[key];
      if (known && known.cost <= budget.cells) {
        budget.cells -= known.cost;
        done[key] = known.v;
        return known.v;
      }
      busy[key] = true;
      var before = budget.cells, refused = budget.refused, loops = cycles;
      var v = compute(raw.slice(1), value, budget);
      busy[key] = false;
      done[key] = v;
      // Only a value that depends on nothing but the cells: not on the budget left or on which
      // cell a loop was entered from.
      if (kept && budget.refused === refused && cycles === loops && !work.over)
        kept[key] = { v: v, cost: before - budget.cells };
      return v;
    }
    busy[cellName(x, y)] = true;
    try {
      return compute(String(expression).replace(/^=/, ''), value, budget);
    } catch (e) {
      // A chain of formulas too long for the stack.
      if (e instanceof RangeError) return ERROR;
      throw e;
    }
  }

  window.SheetFormula = Object.freeze({
    compute: function (text, cell) { return display(compute(text, cell, { cells: MAX_CELLS })); },
    evaluate: function (data, expression, x, y, work) { return display(evaluate(data, expression, x, y, work)); },
    work: newWork,
    MAX_WORK: MAX_WORK,
    MAX_RANGE: MAX_RANGE,
    MAX_CELLS: MAX_CELLS,
    references: references,
    cellName: cellName
  });
})();
