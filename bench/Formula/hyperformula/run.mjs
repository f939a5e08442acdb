// Builds the sheet that FormulaBench recalculates (same values, same formulas, same rule) in
// the JavaScript spreadsheet engine and prints its times as one line of JSON:
//   {"rows":N,"formulas":N,"buildMs":x,"buildCpuMs":x,"editMs":x,"editCpuMs":x,"sum":x}
// build: building and evaluating the sheet; edit: the mean of several edits of one A cell
// that the SUM over the whole A column reads. *Ms is wall time, *CpuMs the process's CPU time
// (steadier on a busy machine). Usage: node run.mjs [rows]
import { HyperFormula } from 'hyperformula';
import { performance } from 'node:perf_hooks';

const rows = Number(process.argv[2] ?? 100000);

function makeSheet() {
  const data = [];
  for (let r = 1; r <= rows; ++r) {
    const row = [r % 97, (r % 13) + 0.5, `=A${r}*B${r}`, `=C${r}+A${r}/2`, `=IF(D${r}>100,"big","small")`];
    if (r === 1)
      row.push(`=SUM(A1:A${rows})`);
    data.push(row);
  }
  return data;
}

const data = makeSheet();
const cpuMs = (usage) => (usage.user + usage.system) / 1000;
const started = performance.now();
const startedCpu = process.cpuUsage();
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', maxRows: rows + 1 });
const buildMs = performance.now() - started;
const buildCpuMs = cpuMs(process.cpuUsage(startedCpu));

const edits = 20;
const editedRow = Math.floor(rows / 2) - 1;
let editTotal = 0;
const editsCpu = process.cpuUsage();
for (let i = 1; i <= edits; ++i) {
  const before = performance.now();
  hf.setCellContents({ sheet: 0, row: editedRow, col: 0 }, [[1000 + i]]);
  editTotal += performance.now() - before;
}
const editCpuMs = cpuMs(process.cpuUsage(editsCpu)) / edits;
const sum = hf.getCellValue({ sheet: 0, row: 0, col: 5 });
console.log(JSON.stringify({ rows, formulas: rows * 3 + 1, buildMs, buildCpuMs, editMs: editTotal / edits, editCpuMs, sum }));
