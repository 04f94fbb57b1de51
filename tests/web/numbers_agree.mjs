// The web build computes what the native program computes: for each case
// SEED:FRAMES, the screen's colour indices and the colour registers after
// that frame, from the WebAssembly build run under node, equal the native
// program's screenshot.
//
//   node numbers_agree.mjs --native PATH/vimba --dump PATH/vimba_frame_dump.js
//                          --driver-folder DIR --work DIR --cases 1:5000,12345:20000
//
// The web build runs in the driver folder, where its driver file is.
import {spawnSync} from 'node:child_process';
import {mkdirSync, readFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {compareWithScreenshot} from './png.mjs';
import {nativeScreenshot} from './native.mjs';

const {values: options} = parseArgs({options: {
  native: {type: 'string'}, dump: {type: 'string'}, 'driver-folder': {type: 'string'}, work: {type: 'string'},
  cases: {type: 'string'},
}});
mkdirSync(options.work, {recursive: true});

let passed = 0;
let failed = 0;
for (const text of options.cases.split(',')) {
  const [seed, frames] = text.split(':').map(Number);
  const started = Date.now();
  const dumpFile = resolve(options.work, `web-${seed}-${frames}.bin`);
  const run = spawnSync(process.execPath, [resolve(options.dump), String(seed), String(frames), dumpFile],
                        {cwd: options['driver-folder'], stdio: ['ignore', 'inherit', 'inherit']});
  const findings = [];
  if (run.status !== 0) {
    findings.push(`the web build ended with status ${run.status}`);
  } else {
    const dump = readFileSync(dumpFile);
    const png = nativeScreenshot(options.native, options.work, seed, frames);
    const pixels = png.width * png.height;
    const picture = {indices: dump.subarray(0, pixels), registers: dump.subarray(pixels, pixels + 768)};
    findings.push(...compareWithScreenshot(picture, png));
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (findings.length === 0) {
    ++passed;
    console.log(`ok: seed ${seed}, ${frames} frames: indices and registers equal (${seconds} s)`);
  } else {
    ++failed;
    console.log(`FAILED: seed ${seed}, ${frames} frames: ${findings.join('; ')}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
