// Reads LaTeX formulas, one a line, from the file named by the first argument and parses each with
// KaTeX (throwOnError). Prints one line per formula:
//   ok<TAB>shape<TAB>warning codes (comma-separated)
//   fail<TAB>message
// "shape" is a compact form of KaTeX's parse tree, so a test can check how a formula reads and not
// only that it parses: ^(base,sup), _(base,sub), _^(base,sub,sup), [( body )] for \left(...\right),
// {...} for a group, frac(n,d), binom(n,k), sqrt(x), root(n,x), font(...), array(cells&cells;row).
// Exits 3 when no KaTeX module can be loaded.
'use strict';
const fs = require('fs');

function loadKatex() {
    // Debian installs node modules under /usr/share/nodejs, which a Node.js from elsewhere does not search.
    for (const where of ['katex', '/usr/share/nodejs/katex']) {
        try {
            return require(where);
        } catch (e) {
            if (e.code !== 'MODULE_NOT_FOUND')
                throw e;
        }
    }
    return null;
}

function list(nodes) {
    return nodes.map(shape).filter((s) => s !== '').join(' ');
}

function shape(node) {
    if (node === undefined || node === null)
        return '∅';
    if (Array.isArray(node))
        return list(node);
    switch (node.type) {
    case 'mathord':
    case 'textord':
    case 'atom':
    case 'op-token':
    case 'accent-token':
        return node.text;
    case 'spacing':
    case 'kern':
        return '';
    case 'ordgroup':
        return '{' + list(node.body) + '}';
    case 'styling':
    case 'sizing':
        return list(node.body);
    case 'supsub':
        if (node.sub && node.sup)
            return '_^(' + shape(node.base) + ',' + shape(node.sub) + ',' + shape(node.sup) + ')';
        if (node.sup)
            return '^(' + shape(node.base) + ',' + shape(node.sup) + ')';
        return '_(' + shape(node.base) + ',' + shape(node.sub) + ')';
    case 'leftright':
        return '[' + node.left + ' ' + list(node.body) + ' ' + node.right + ']';
    case 'genfrac':
        return (node.hasBarLine ? 'frac(' : 'binom(') + shape(node.numer) + ',' + shape(node.denom) + ')';
    case 'sqrt':
        return node.index ? 'root(' + shape(node.index) + ',' + shape(node.body) + ')' : 'sqrt(' + shape(node.body) + ')';
    case 'op':
        return node.name !== undefined ? node.name : 'op(' + list(node.body || []) + ')';
    case 'operatorname':
        return 'operatorname(' + list(node.body) + ')';
    case 'font':
        return node.font + '(' + shape(node.body) + ')';
    case 'text':
        return 'text(' + list(node.body) + ')';
    case 'mclass':
        return node.mclass + '(' + list(node.body) + ')';
    case 'accent':
        return node.label + '(' + shape(node.base) + ')';
    case 'array':
        return 'array(' + node.body.map((row) => row.map(shape).join('&')).join(';') + ')';
    default:
        if (Array.isArray(node.body))
            return node.type + '(' + list(node.body) + ')';
        if (node.body)
            return node.type + '(' + shape(node.body) + ')';
        return node.type;
    }
}

const katex = loadKatex();
if (!katex) {
    process.stderr.write('no KaTeX module (Debian package katex)\n');
    process.exit(3);
}

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
if (lines.length > 0 && lines[lines.length - 1] === '')
    lines.pop();
const out = [];
for (const tex of lines) {
    const warnings = [];
    const settings = {
        throwOnError: true,
        strict: (code) => {
            if (!warnings.includes(code))
                warnings.push(code);
            return 'ignore';
        },
    };
    try {
        katex.renderToString(tex, settings);
        out.push('ok\t' + shape(katex.__parse(tex, settings)) + '\t' + warnings.join(','));
    } catch (e) {
        out.push('fail\t' + String(e.message).replace(/\s+/g, ' '));
    }
}
process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
