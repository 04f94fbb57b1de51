// The web page in Debian's Chromium, driven by Playwright: the canvas shows
// the registers' colours of the screen's indices; ?seed=S&frames=N ends on
// the native program's screen; q, Esc and Alt+F10 end the animation and the
// credits panel shows the native program's texts in their colours; other keys
// are ignored; a bad address option ends the program as a bad command line
// does. The frame rate reached is reported, not asserted.
//
//   node browser_test.mjs --site DIR --native PATH/vimba --chromium PATH --work DIR
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {chromium} from 'playwright-core';
import {compareWithScreenshot, expandDac} from './png.mjs';
import {nativeScreenshot} from './native.mjs';

const {values: options} = parseArgs({options: {
  site: {type: 'string'}, native: {type: 'string'}, chromium: {type: 'string'}, work: {type: 'string'},
}});
options.native = resolve(options.native);
mkdirSync(options.work, {recursive: true});

// --- the static host -------------------------------------------------------
const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};
const server = createServer((request, response) => {
  const path = normalize(new URL(request.url, 'http://host').pathname).replace(/^\/+/, '');
  try {
    const body = readFileSync(join(options.site, path === '' ? 'index.html' : path));
    response.writeHead(200, {'Content-Type': contentTypes[extname(path)] || 'text/html'});
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const userDataDir = mkdtempSync(join(options.work, 'profile-'));
const browser = await chromium.launchPersistentContext(userDataDir, {
  executablePath: options.chromium,
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// --- checks ----------------------------------------------------------------
let passed = 0;
let failed = 0;
function check(name, findings) {
  if (findings.length === 0) {
    ++passed;
    console.log(`ok: ${name}`);
  } else {
    ++failed;
    console.log(`FAILED: ${name}: ${findings.join('; ')}`);
  }
}

async function openPage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(`${origin}/${query}`);
  return {page, errors};
}

const state = page => page.evaluate(() => vimbaPage.state());

async function waitFor(page, condition, what, timeoutMs = 60000, arg = null) {
  try {
    await page.waitForFunction(condition, arg, {timeout: timeoutMs, polling: 50});
  } catch {
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(await state(page))}`);
  }
}

// Pixels of the canvas that differ from the colour the register of their
// index holds, counted in the page against the picture drawn last.
function canvasMismatches(page) {
  return page.evaluate(expand => {
    const widen = new Function(`return ${expand}`)();
    const picture = vimbaPage.picture();
    const canvas = document.getElementById('graphics');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let mismatches = 0;
    for (let p = 0; p < picture.indices.length; ++p) {
      const reg = picture.indices[p] * 3;
      for (let c = 0; c < 3; ++c) {
        if (pixels[p * 4 + c] !== widen(picture.registers[reg + c])) {
          ++mismatches;
          break;
        }
      }
      if (pixels[p * 4 + 3] !== 255) ++mismatches;
    }
    return {mismatches, pixels: picture.indices.length};
  }, expandDac.toString());
}

// The native program's credits: its plain-text console output.
function nativeCredits() {
  const run = spawnSync(options.native, ['--display', 'none', '--seed', '1', '--frames', '1'],
                        {cwd: join(options.native, '..'), encoding: 'utf8'});
  return run.stdout.split('\n');
}
const creditsText = nativeCredits();

// Where the credits' colours change: [row, first column, colour] from the
// layout of the screen (rows and columns from 0), each run reaching to the
// next entry; background black throughout.
const creditsColours = [
  [0, 0, 14], [0, 32, 13], [1, 0, 13], [6, 0, 12], [8, 0, 12], [8, 53, 14], [9, 0, 14],
  [18, 0, 12], [19, 0, 12],
];
const textRgb = ['rgb(0, 0, 0)', 'rgb(0, 0, 170)', 'rgb(0, 170, 0)', 'rgb(0, 170, 170)',
                 'rgb(170, 0, 0)', 'rgb(170, 0, 170)', 'rgb(170, 85, 0)', 'rgb(170, 170, 170)',
                 'rgb(85, 85, 85)', 'rgb(85, 85, 255)', 'rgb(85, 255, 85)', 'rgb(85, 255, 255)',
                 'rgb(255, 85, 85)', 'rgb(255, 85, 255)', 'rgb(255, 255, 85)', 'rgb(255, 255, 255)'];

function expectedForeground(row, column) {
  let colour = null;
  for (const [r, c, f] of creditsColours) {
    if (r < row || (r === row && c <= column)) colour = f;
  }
  return colour;
}

// The panel as shown: every non-blank character's text and background
// colours as the browser computed them, row by row.
function shownPanel(page) {
  return page.evaluate(() => [...document.querySelectorAll('#panel > div')].map(row => {
    const cells = [];
    for (const span of row.querySelectorAll('span')) {
      const style = getComputedStyle(span);
      for (const ch of span.textContent) cells.push({ch, color: style.color, background: style.backgroundColor});
    }
    return cells;
  }));
}

async function creditsFindings(page) {
  const findings = [];
  const panelVisible = await page.evaluate(() => !document.getElementById('panel').hidden &&
                                                 document.getElementById('graphics').hidden);
  if (!panelVisible) findings.push('the text panel is not what the page shows');
  const rows = await shownPanel(page);
  for (let r = 0; r < 25; ++r) {
    const text = rows[r].map(cell => cell.ch).join('').trimEnd();
    const expected = (creditsText[r] || '').trimEnd();
    if (text !== expected) findings.push(`row ${r + 1} reads ${JSON.stringify(text)}, not ${JSON.stringify(expected)}`);
    rows[r].forEach((cell, column) => {
      if (cell.background !== textRgb[0]) {
        findings.push(`row ${r + 1} column ${column + 1} has background ${cell.background}`);
      }
      if (cell.ch === ' ') return;
      const want = textRgb[expectedForeground(r, column)];
      if (cell.color !== want) findings.push(`row ${r + 1} column ${column + 1} is ${cell.color}, not ${want}`);
    });
  }
  return findings.slice(0, 10);
}

// --- the runs ---------------------------------------------------------------
try {
  // ?seed=S&frames=N, paced and unpaced: the final screen is the native one,
  // the canvas shows it, and the credits follow.
  for (const [seed, frames, fps] of [[12345, 300, null], [4242, 3000, 0]]) {
    const query = `?seed=${seed}&frames=${frames}${fps === null ? '' : `&fps=${fps}`}`;
    const {page, errors} = await openPage(query);
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 120000);
    const picture = await page.evaluate(() => {
      const p = vimbaPage.picture();
      return {indices: [...p.indices], registers: [...p.registers]};
    });
    const png = nativeScreenshot(options.native, options.work, seed, frames);
    const end = await state(page);
    check(`${query}: exit status 0 after frame ${frames}`,
          end.exitStatus === 0 ? [] : [`exit status ${end.exitStatus}`]);
    check(`${query}: the screen equals the native screenshot`, compareWithScreenshot(picture, png));
    const canvas = await canvasMismatches(page);
    check(`${query}: the canvas shows the registers' colours of the screen's indices`,
          canvas.mismatches === 0 ? [] : [`${canvas.mismatches} of ${canvas.pixels} pixels differ`]);
    check(`${query}: the credits panel`, await creditsFindings(page));
    check(`${query}: no page errors`, errors);
    await page.close();
  }

  // A running animation: other keys are ignored, the canvas matches the
  // picture mid-run, and the frame rate is measured.
  {
    const {page, errors} = await openPage('?seed=7');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 30, 'the animation');
    const canvas = await canvasMismatches(page);
    check('running: the canvas shows the registers\' colours of the screen\'s indices',
          canvas.mismatches === 0 ? [] : [`${canvas.mismatches} of ${canvas.pixels} pixels differ`]);
    const before = await state(page);
    const started = Date.now();
    await page.waitForTimeout(3000);
    const after = await state(page);
    const rate = (after.framesDrawn - before.framesDrawn) / ((Date.now() - started) / 1000);
    console.log(`frame rate: ${rate.toFixed(1)} frames per second (target 60)`);
    for (const key of ['a', 'x', 'Shift+Q', 'Q', 'F1', 'F10', 'Alt+F9', 'ArrowUp', 'Enter', 'Space',
                       'Tab', 'Backspace', 'Control+q', '1', 'Shift', 'Alt']) {
      await page.keyboard.press(key);
    }
    const framesAfterKeys = (await state(page)).framesDrawn;
    await waitFor(page, n => vimbaPage.state().framesDrawn > n + 20, 'frames after the keys', 10000,
                  framesAfterKeys).catch(() => {});
    const later = await state(page);
    check('other keys are ignored: the animation goes on',
          later.graphics && later.exitStatus === null && later.framesDrawn > framesAfterKeys
            ? [] : [JSON.stringify(later)]);
    check('running: no page errors', errors);
    await page.close();
  }

  // The keys that end the animation.
  for (const key of ['q', 'Escape', 'Alt+F10']) {
    const {page, errors} = await openPage('?seed=99');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    await page.keyboard.press(key);
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const end = await state(page);
    check(`${key} ends the animation with exit status 0`, end.exitStatus === 0 ? [] : [JSON.stringify(end)]);
    check(`${key}: the credits panel`, await creditsFindings(page));
    check(`${key}: no page errors`, errors);
    await page.close();
  }

  // Ctrl+Break (Ctrl+Pause) is the break key: "^C" at the cursor, status 255, no credits.
  {
    const {page, errors} = await openPage('?seed=99');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    await page.keyboard.press('Control+Pause');
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const end = await state(page);
    const rows = await page.evaluate(() => vimbaPage.textScreen().map(row => row.text.trimEnd()));
    check('Ctrl+Pause is the break key: "^C", exit status 255',
          end.exitStatus === 255 && rows[0] === '^C' && rows.slice(1).every(row => row === '')
            ? [] : [`status ${end.exitStatus}, panel ${JSON.stringify(rows.slice(0, 3))}`]);
    check('Ctrl+Pause: no page errors', errors);
    await page.close();
  }

  // The rate of ?fps=30, reported.
  {
    const {page} = await openPage('?seed=3&fps=30');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 10, 'the animation');
    const before = (await state(page)).framesDrawn;
    const started = Date.now();
    await page.waitForTimeout(2000);
    const rate = ((await state(page)).framesDrawn - before) / ((Date.now() - started) / 1000);
    console.log(`frame rate with ?fps=30: ${rate.toFixed(1)} frames per second`);
    await page.close();
  }

  // A bad option in the address is a bad command line: status 2, the reason shown.
  {
    const {page} = await openPage('?seed=abc');
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const end = await state(page);
    const message = await page.evaluate(() => document.getElementById('messages').textContent);
    check('?seed=abc ends with status 2 and says why',
          end.exitStatus === 2 && message.includes('--seed needs a whole number')
            ? [] : [`status ${end.exitStatus}, message ${JSON.stringify(message)}`]);
    await page.close();
  }
} catch (error) {
  ++failed;
  console.log(`FAILED: ${error.stack || error}`);
} finally {
  await browser.close();
  server.close();
  rmSync(userDataDir, {recursive: true, force: true});
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
