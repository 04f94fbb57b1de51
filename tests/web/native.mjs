// Runs the native program headless and reads its screenshot.
import {spawnSync} from 'node:child_process';
import {dirname, join, resolve} from 'node:path';
import {readIndexedPng} from './png.mjs';

export function nativeScreenshot(nativeBinary, workDir, seed, frames) {
  const file = resolve(workDir, `native-${seed}-${frames}.png`);
  const run = spawnSync(resolve(nativeBinary), ['--display', 'none', '--seed', String(seed),
                                       '--frames', String(frames), '--screenshot', file],
                        {cwd: dirname(resolve(nativeBinary)), stdio: ['ignore', 'pipe', 'pipe']});
  if (run.status !== 0) {
    throw new Error(`native vimba ended with ${run.status}: ${run.stderr}`);
  }
  return readIndexedPng(file);
}
