// The web page in Debian's Chromium, driven by Playwright: the canvas shows
// the registers' colours of the screen's indices; ?seed=S&frames=N ends on
// the native program's screen; q, Esc and Alt+F10 end the animation and the
// credits panel shows the native program's texts in their colours; other keys
// are ignored; a bad address option ends the program as a bad command line
// does, and an unknown one too; the screen fills the window at whole-number
// scales; the address names the seed; Pause, a click and a long press work.
// The frame rate reached is reported, not asserted.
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

  // A bad option in the address is a bad command line: status 2, the reason
  // shown in words for a page (no --help to point to); so is an unknown one.
  for (const [query, says] of [
    ['?seed=abc', "vimba: parameter 'seed' in the address needs a whole number from 0 to 4294967295, not 'abc'\n"],
    ['?foo=1', "vimba: unknown parameter 'foo' in the address; known: seed, fps, frames\n"],
    ['?seed=5&display=none', "vimba: unknown parameter 'display' in the address; known: seed, fps, frames\n"],
  ]) {
    const {page} = await openPage(query);
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const end = await state(page);
    const message = await page.evaluate(() => document.getElementById('messages').textContent);
    check(`${query} ends with status 2 and says why`,
          end.exitStatus === 2 && message === says && !end.graphics
            ? [] : [`status ${end.exitStatus}, message ${JSON.stringify(message)}`]);
    await page.close();
  }

  // The screen fills the window: the largest whole-number scale that fits,
  // a sharp fit below 1x, re-fitted when the window changes size.
  {
    const {page, errors} = await openPage('?seed=8');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    const findings = [];
    for (const [width, height, want] of [[1920, 960, [1280, 960]], [1000, 700, [640, 480]],
                                         [2560, 1440, [1920, 1440]], [400, 600, [400, 300]]]) {
      await page.setViewportSize({width, height});
      await page.waitForTimeout(100);
      const shown = await page.evaluate(() => {
        const box = document.getElementById('graphics').getBoundingClientRect();
        return {width: box.width, height: box.height, left: box.left, top: box.top,
                rendering: getComputedStyle(document.getElementById('graphics')).imageRendering};
      });
      if (shown.width !== want[0] || shown.height !== want[1]) {
        findings.push(`${width} x ${height}: the canvas is ${shown.width} x ${shown.height}, not ${want.join(' x ')}`);
      }
      if (Math.abs(shown.left - (width - shown.width) / 2) > 1 || Math.abs(shown.top - (height - shown.height) / 2) > 1) {
        findings.push(`${width} x ${height}: not centred (${shown.left}, ${shown.top})`);
      }
      if (shown.rendering !== 'pixelated') findings.push(`image-rendering is ${shown.rendering}`);
    }
    check('the canvas fills the window at the largest whole scale, sharp', findings);
    const fullscreen = await page.evaluate(() => !!document.getElementById('fullscreen'));
    check('the Fullscreen button is there', fullscreen ? [] : ['no Fullscreen button']);
    check('fitting: no page errors', errors);
    await page.setViewportSize({width: 1280, height: 720});
    await page.close();
  }

  // The address names the seed of the run once it starts, so that it can
  // be shared and repeats the run; the page shows the seed too.
  {
    const {page, errors} = await openPage('?fps=30');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 1, 'the animation');
    const shown = await page.evaluate(() => ({
      search: location.search, seed: vimbaPage.state().seed, text: document.getElementById('seed').textContent,
      title: document.title,
    }));
    check('the address after the start is ?fps=30&seed=N with the run\'s seed',
          Number.isInteger(shown.seed) && shown.search === `?fps=30&seed=${shown.seed}` &&
          shown.text === `seed ${shown.seed}` && shown.title === `vimba - seed ${shown.seed}`
            ? [] : [JSON.stringify(shown)]);
    check('the address: no page errors', errors);
    await page.close();
  }

  // A click on the screen holds the animation and another lets it go on;
  // Pause holds it until the next key, which is swallowed.
  {
    const {page, errors} = await openPage('?seed=9');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    const findings = [];
    const framesAfter = async ms => {
      const before = (await state(page)).framesDrawn;
      await page.waitForTimeout(ms);
      return (await state(page)).framesDrawn - before;
    };
    await page.click('#graphics');
    let s1 = await state(page);
    await page.waitForTimeout(200);  // the frame being drawn when the click came
    const whileHeld = await framesAfter(700);
    if (!s1.paused || whileHeld !== 0) findings.push(`a click: paused ${s1.paused}, ${whileHeld} frames while held`);
    await page.click('#graphics');
    s1 = await state(page);
    const afterSecond = await framesAfter(700);
    if (s1.paused || afterSecond === 0) findings.push(`a second click: paused ${s1.paused}, ${afterSecond} frames`);
    check('a click on the screen holds the animation, another lets it go on', findings);

    const pause = [];
    await page.keyboard.press('Pause');
    await page.waitForTimeout(200);
    const heldByKey = await framesAfter(700);
    if (!(await state(page)).paused || heldByKey !== 0) pause.push(`Pause: ${heldByKey} frames while held`);
    await page.keyboard.press('q');  // ends the hold and is swallowed
    const afterQ = await framesAfter(700);
    const goesOn = await state(page);
    if (goesOn.paused || afterQ === 0 || goesOn.exitStatus !== null) {
      pause.push(`after q: ${JSON.stringify(goesOn)}, ${afterQ} frames`);
    }
    await page.keyboard.press('q');
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    if ((await state(page)).exitStatus !== 0) pause.push(`status ${(await state(page)).exitStatus}`);
    check('Pause holds the animation until the next key, which is swallowed', pause);
    check('holding: no page errors', errors);
    await page.close();
  }

  // A long press on the screen, and the End button, end the animation as q does.
  for (const how of ['a long press', 'the End button']) {
    const {page, errors} = await openPage('?seed=10');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    if (how === 'the End button') {
      await page.click('#end');
    } else {
      const box = await page.locator('#graphics').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.waitForTimeout(1000);
      await page.mouse.up();
    }
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const end = await state(page);
    check(`${how} ends the animation with exit status 0`, end.exitStatus === 0 ? [] : [JSON.stringify(end)]);
    check(`${how}: the credits panel`, await creditsFindings(page));
    check(`${how}: no page errors`, errors);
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
