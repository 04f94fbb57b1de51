// Runs the native program headless and reads its screenshot.
import {spawnSync} from 'node:child_process';
import {join} from 'node:path';
import {readIndexedPng} from './png.mjs';

export function nativeScreenshot(nativeBinary, workDir, seed, frames) {
  const file = join(workDir, `native-${seed}-${frames}.png`);
  const run = spawnSync(nativeBinary, ['--display', 'none', '--seed', String(seed),
                                       '--frames', String(frames), '--screenshot', file],
                        {cwd: join(nativeBinary, '..'), stdio: ['ignore', 'pipe', 'pipe']});
  if (run.status !== 0) {
    throw new Error(`native vimba ended with ${run.status}: ${run.stderr}`);
  }
  return readIndexedPng(file);
}
