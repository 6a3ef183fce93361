// Runs the spreadsheet page's formula evaluator outside the page, for SpreadsheetFormulaTest:
//   node formula_eval.js formula.js cases.json
// Each case is {data, expression, x, y} (a formula of cell x, y over the rows of cell texts) or
// {references} (the cells a formula reads) or {workbook} (below); one JSON line of the result per case.
'use strict';
const fs = require('fs');
global.window = {};
require(process.argv[2]);
const formula = global.window.SheetFormula;
// {workbook} computes every formula of the rows in one go, as the page shows a workbook, and gives
// how many cells show each value, whether the bound on the work of all of them was reached, and
// whether a range was refused as larger than one formula may read.
function workbook(data) {
  const work = formula.work(true), shown = {};
  data.forEach((row, y) => row.forEach((text, x) => {
    if (typeof text !== 'string' || text.charAt(0) !== '=') return;
    formula.references(text.slice(1), work);
    const v = formula.evaluate(data, text, x, y, work);
    shown[v] = (shown[v] || 0) + 1;
  }));
  return { over: work.over, refused: work.refused, shown: shown };
}
for (const c of JSON.parse(fs.readFileSync(process.argv[3], 'utf8'))) {
  const result = 'references' in c ? formula.references(c.references)
                 : 'workbook' in c ? workbook(c.workbook)
                                   : formula.evaluate(c.data || [], c.expression, c.x || 0, c.y || 0);
  process.stdout.write(JSON.stringify(result) + '\n');
}
