// Runs the spreadsheet page's formula evaluator outside the page, for SpreadsheetFormulaTest:
//   node formula_eval.js formula.js cases.json
// Each case is {data, expression, x, y} (a formula of cell x, y over the rows of cell texts) or
// {references} (the cells a formula reads); one JSON line of the result per case.
'use strict';
const fs = require('fs');
global.window = {};
require(process.argv[2]);
const formula = global.window.SheetFormula;
for (const c of JSON.parse(fs.readFileSync(process.argv[3], 'utf8'))) {
  const result = 'references' in c ? formula.references(c.references)
                                   : formula.evaluate(c.data || [], c.expression, c.x || 0, c.y || 0);
  process.stdout.write(JSON.stringify(result) + '\n');
}
