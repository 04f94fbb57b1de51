// The web build reports the faults of the program's arithmetic as the native
// build does: for each kind of fault, the same exit status and the same
// report line from both builds of the fault check.
//
//   node run_time_errors.mjs --native PATH/vimba_fault_check --web PATH/vimba_fault_check.js
import {spawnSync} from 'node:child_process';
import {parseArgs} from 'node:util';

const {values: options} = parseArgs({options: {native: {type: 'string'}, web: {type: 'string'}}});

// The kind of fault and the status both builds must end with.
const cases = [
  ['overflow', 205], ['store', 205], ['divide', 200], ['zero-by-zero', 207],
  ['infinities', 205], ['underflow', 0],
];

let passed = 0;
let failed = 0;
for (const [what, status] of cases) {
  const native = spawnSync(options.native, [what], {encoding: 'utf8'});
  const web = spawnSync(process.execPath, [options.web, what], {encoding: 'utf8'});
  const problems = [];
  if (native.status !== status) problems.push(`native status ${native.status}, expected ${status}`);
  if (web.status !== status) problems.push(`web status ${web.status}, expected ${status}`);
  if (web.stdout !== native.stdout) {
    problems.push(`web wrote ${JSON.stringify(web.stdout)}, native ${JSON.stringify(native.stdout)}`);
  }
  if (status !== 0 && !/^Runtime error \d{3} at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$/.test(native.stdout)) {
    problems.push(`native report line ${JSON.stringify(native.stdout)}`);
  }
  if (problems.length === 0) {
    ++passed;
    console.log(`ok: ${what}: status ${status}, ${JSON.stringify(web.stdout)}`);
  } else {
    ++failed;
    console.log(`FAILED: ${what}: ${problems.join('; ')}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
