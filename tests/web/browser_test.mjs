// The web page in Debian's Chromium, driven by Playwright: the canvas shows
// the registers' colours of the screen's indices; ?seed=S&frames=N ends on
// the native program's screen; q, Esc and Alt+F10 end the animation and the
// credits follow in the text mode, pixel for pixel the window's text mode of
// the same console cells, the cursor blinking, the rows' text the native
// program's; other keys are ignored; a bad address option ends the program
// as a bad command line does, and an unknown one too; the end line says in
// words how the program ended; the screen fills the window at whole-number
// scales; the address names the seed; Pause, a click and a long press work.
// The page as a person meets it, on a desktop and on a phone held both ways:
// what it is and the seed, bars that never cover the picture, the help for
// the device's input, "paused" over a held picture, the credits' block
// letters joined and the cursor alone blinking on screen, the buttons after
// the end. The site folder holds only what the page loads. The frame rate
// reached is reported, not asserted.
//
//   node browser_test.mjs --site DIR --native PATH/vimba
//                         --text-reference PATH/vimba_text_screen_reference --chromium PATH --work DIR
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {chromium} from 'playwright-core';
import {compareWithScreenshot, expandDac, readRgbPng} from './png.mjs';
import {nativeScreenshot} from './native.mjs';

const {values: options} = parseArgs({options: {
  site: {type: 'string'}, native: {type: 'string'}, 'text-reference': {type: 'string'},
  chromium: {type: 'string'}, work: {type: 'string'},
}});
options.native = resolve(options.native);
mkdirSync(options.work, {recursive: true});

// --- the static host -------------------------------------------------------
const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};
const served = new Set();  // the site's files the pages asked for
const server = createServer((request, response) => {
  const path = normalize(new URL(request.url, 'http://host').pathname).replace(/^\/+/, '') || 'index.html';
  try {
    const body = readFileSync(join(options.site, path));
    served.add(path);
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

// The page's state; null while a new page loads.
const state = page => page.evaluate(() => (typeof vimbaPage === 'undefined' ? null : vimbaPage.state()));

async function waitFor(page, condition, what, timeoutMs = 60000, arg = null) {
  try {
    await page.waitForFunction(condition, arg, {timeout: timeoutMs, polling: 50});
  } catch {
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(await state(page))}`);
  }
}

// Clicks `selector`, a button that loads the page anew, and waits until the
// new page's run has drawn a few frames (not the old page's).
async function clickAndWaitForNewRun(page, selector, what) {
  const loaded = page.waitForEvent('load');
  await page.click(selector);
  await loaded;
  await waitFor(page, () => typeof vimbaPage !== 'undefined' && vimbaPage.state().framesDrawn > 2, what);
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

// Points of a grid over the picture (the canvas, or the text panel after
// the end) where something else is on top: a bar, a button, anything but
// the word "paused".
function coveredPoints(page) {
  return page.evaluate(() => {
    const shown = [...document.querySelectorAll('#graphics, #panel')].find(e => !e.hidden);
    const box = shown.getBoundingClientRect();
    const covered = [];
    for (let i = 0; i <= 20; ++i) {
      for (let j = 0; j <= 20; ++j) {
        const x = Math.min(box.left + box.width * i / 20, box.right - 1);
        const y = Math.min(box.top + box.height * j / 20, box.bottom - 1);
        const top = document.elementFromPoint(x, y);
        if (top !== shown && !shown.contains(top) && top?.id !== 'paused') covered.push(`${Math.round(x)},${Math.round(y)} (${top?.id || top?.tagName})`);
      }
    }
    return covered;
  });
}

// The native program's credits: its plain-text console output.
function nativeCredits() {
  const run = spawnSync(options.native, ['--display', 'none', '--seed', '1', '--frames', '1'],
                        {cwd: join(options.native, '..'), encoding: 'utf8'});
  return run.stdout.split('\n');
}
const creditsText = nativeCredits();

// The credits' console cells in the window's text mode, 720 x 400 RGBA
// dots: [the cursor shown, the cursor hidden].
function textModeReference() {
  const file = join(options.work, 'credits-text-mode.rgba');
  const run = spawnSync(resolve(options['text-reference']), [file], {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`the text mode's reference ended with ${run.status}: ${run.stderr}`);
  const bytes = readFileSync(file);
  const size = 720 * 400 * 4;
  if (bytes.length !== 2 * size) throw new Error(`the text mode's reference holds ${bytes.length} bytes`);
  return [bytes.subarray(0, size), bytes.subarray(size)];
}
const textReference = textModeReference();
const textReferenceBase64 = textReference.map(bytes => Buffer.from(bytes).toString('base64'));

// The cell where the two phases differ, in dots: the cursor's.
const cursorCell = (() => {
  let first = -1;
  for (let i = 0; i < textReference[0].length && first < 0; ++i) {
    if (textReference[0][i] !== textReference[1][i]) first = i >> 2;
  }
  if (first < 0) throw new Error('the text mode\'s reference shows no cursor');
  const left = Math.floor((first % 720) / 9) * 9, top = Math.floor(first / 720 / 16) * 16;
  return {left, top, right: left + 9, bottom: top + 16};
})();

// The text screen after the credits: what the page shows is the text mode's
// picture, each dot a whole block of the canvas's pixels, pixel for pixel
// the reference in the phase the canvas is in; the rows' text (for
// assistive technology and copying) is the native program's credits.
async function creditsFindings(page) {
  await waitFor(page, () => vimbaPage.textScreen().drawn, 'the text screen drawn', 10000);
  const shown = await page.evaluate(references => {
    const dots = references.map(text => Uint8Array.from(atob(text), c => c.charCodeAt(0)));
    const canvas = document.getElementById('text-mode');
    const {phase, rows} = vimbaPage.textScreen();
    const across = canvas.width / 720, down = canvas.height / 400;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const mismatches = dots.map(() => 0);
    if (Number.isInteger(across) && Number.isInteger(down)) {
      for (let y = 0; y < canvas.height; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          const at = (y * canvas.width + x) * 4;
          const dot = (Math.floor(y / down) * 720 + Math.floor(x / across)) * 4;
          dots.forEach((reference, k) => {
            if (pixels[at] !== reference[dot] || pixels[at + 1] !== reference[dot + 1] ||
                pixels[at + 2] !== reference[dot + 2] || pixels[at + 3] !== 255) ++mismatches[k];
          });
        }
      }
    }
    // The rows' text lies over the picture, rendered (so that it can be
    // selected) and not hidden from assistive technology.
    const layer = document.getElementById('text-rows');
    const over = layer.getBoundingClientRect(), picture = canvas.getBoundingClientRect();
    const readable = getComputedStyle(layer).display !== 'none' && !layer.closest('[aria-hidden="true"]') &&
                     over.height > 0 && [...layer.children].every(row => row.getBoundingClientRect().height > 0) &&
                     ['left', 'top', 'width', 'height'].every(side => Math.abs(over[side] - picture[side]) < 1);
    return {text: !document.getElementById('panel').hidden && document.getElementById('graphics').hidden,
            phase, rows, across, down, mismatches, pixels: canvas.width * canvas.height, readable};
  }, textReferenceBase64);
  const findings = [];
  if (!shown.text) findings.push('the text screen is not what the page shows');
  if (!shown.readable) findings.push('the rows\' text does not lie over the picture for reading and copying');
  if (!Number.isInteger(shown.across) || !Number.isInteger(shown.down) || shown.across < 1 || shown.down < 1) {
    findings.push(`the canvas is not a whole multiple of 720 x 400 (${shown.across} x ${shown.down})`);
  } else if (shown.mismatches[shown.phase] !== 0) {
    findings.push(`${shown.mismatches[shown.phase]} of ${shown.pixels} pixels differ from the text mode in phase ` +
                  `${shown.phase} (${shown.mismatches.join(', ')} from the two phases)`);
  }
  for (let r = 0; r < 25; ++r) {
    const expected = (creditsText[r] || '').trimEnd();
    if (shown.rows[r] !== expected) findings.push(`row ${r + 1} reads ${JSON.stringify(shown.rows[r])}, not ${JSON.stringify(expected)}`);
  }
  return findings.slice(0, 10);
}

// The end line: its words, and the detail beside them (null when hidden).
const endLine = page => page.evaluate(() => {
  const detail = document.getElementById('status-detail');
  return {words: document.getElementById('status').textContent, detail: detail.hidden ? null : detail.textContent};
});
function endLineFindings(shown, words, detail) {
  return shown.words === words && shown.detail === detail
    ? [] : [`the end line says ${JSON.stringify(shown)}, not ${JSON.stringify({words, detail})}`];
}

// A screenshot of the text screen alone, read back.
async function textScreenShot(page, path) {
  const box = await page.locator('#panel').boundingBox();
  await page.screenshot({path, clip: box});
  return {box, png: readRgbPng(path)};
}

// The credits' block letters in a screenshot of the text screen: where two
// full blocks meet, below or beside each other, every pixel through the seam
// (along the middle of the blocks, from one's middle to the other's) is lit
// as the blocks are: no gap between rows, no seam between cells.
function blockSeamFindings(png) {
  const findings = [];
  const sx = png.width / 720, sy = png.height / 400;
  const lit = (x, y) => {
    const p = (Math.min(y, png.height - 1) * png.width + Math.min(x, png.width - 1)) * 3;
    return Math.max(png.rgb[p], png.rgb[p + 1], png.rgb[p + 2]) >= 128;
  };
  const block = (r, c) => (creditsText[r] || '')[c] === '\u2588';
  let seams = 0;
  for (let r = 0; r < 25; ++r) {
    for (let c = 0; c < 80; ++c) {
      if (!block(r, c)) continue;
      const x = Math.floor((c * 9 + 4.5) * sx), y = Math.floor((r * 16 + 8) * sy);
      if (block(r + 1, c)) {
        ++seams;
        for (let v = y; v <= Math.floor(((r + 1) * 16 + 8) * sy); ++v) {
          if (!lit(x, v)) {
            findings.push(`a gap below the block at row ${r + 1} column ${c + 1} (pixel ${x},${v})`);
            break;
          }
        }
      }
      if (block(r, c + 1)) {
        ++seams;
        for (let u = x; u <= Math.floor(((c + 1) * 9 + 4.5) * sx); ++u) {
          if (!lit(u, y)) {
            findings.push(`a seam after the block at row ${r + 1} column ${c + 1} (pixel ${u},${y})`);
            break;
          }
        }
      }
    }
  }
  if (seams < 20) findings.push(`only ${seams} places where blocks meet`);
  return findings.slice(0, 5);
}

// The cursor blinks: screenshots of the text screen until one differs from
// the first (the cursor's other phase), and they differ inside the cursor's
// cell alone. The waits between them vary, so that they do not keep step
// with the blinking. Both are kept in the work folder.
async function blinkFindings(page, name) {
  const first = await textScreenShot(page, join(options.work, `${name}-cursor-a.png`));
  const firstBytes = readFileSync(join(options.work, `${name}-cursor-a.png`));
  for (let attempt = 0; attempt < 40; ++attempt) {
    await page.waitForTimeout(10 + (attempt * 37) % 100);
    const bytes = await page.screenshot({clip: first.box});
    if (bytes.equals(firstBytes)) continue;
    writeFileSync(join(options.work, `${name}-cursor-b.png`), bytes);
    const other = {png: readRgbPng(join(options.work, `${name}-cursor-b.png`))};
    if (other.png.width !== first.png.width || other.png.height !== first.png.height) return ['the text screen moved'];
    let box = null;
    for (let y = 0; y < first.png.height; ++y) {
      for (let x = 0; x < first.png.width; ++x) {
        const p = (y * first.png.width + x) * 3;
        if (first.png.rgb[p] === other.png.rgb[p] && first.png.rgb[p + 1] === other.png.rgb[p + 1] &&
            first.png.rgb[p + 2] === other.png.rgb[p + 2]) continue;
        box = box || {left: x, top: y, right: x, bottom: y};
        box = {left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x),
               bottom: Math.max(box.bottom, y)};
      }
    }
    if (!box) continue;
    const sx = first.png.width / 720, sy = first.png.height / 400;
    const cell = {left: Math.floor(cursorCell.left * sx) - 1, top: Math.floor(cursorCell.top * sy) - 1,
                  right: Math.ceil(cursorCell.right * sx), bottom: Math.ceil(cursorCell.bottom * sy)};
    return box.left >= cell.left && box.top >= cell.top && box.right <= cell.right && box.bottom <= cell.bottom
      ? [] : [`the screenshots differ in ${JSON.stringify(box)}, outside the cursor's cell ${JSON.stringify(cell)}`];
  }
  return ['the text screen did not change in 40 screenshots: the cursor does not blink'];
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
    check(`${query}: the credits in the text mode`, await creditsFindings(page));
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
    const pressed = Date.now();
    await page.keyboard.press(key);
    await waitFor(page, () => vimbaPage.state().exitStatus !== null && vimbaPage.textScreen().drawn,
                  'the end of the program', 10000);
    console.log(`${key}: the credits drawn in the text mode ${Date.now() - pressed} ms after the key`);
    const end = await state(page);
    check(`${key} ends the animation with exit status 0`, end.exitStatus === 0 ? [] : [JSON.stringify(end)]);
    check(`${key}: the credits in the text mode`, await creditsFindings(page));
    check(`${key}: the end line says "The demo ended"`, endLineFindings(await endLine(page), 'The demo ended', null));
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
    await waitFor(page, () => vimbaPage.textScreen().drawn, 'the text screen drawn', 10000);
    const {rows} = await page.evaluate(() => vimbaPage.textScreen());
    check('Ctrl+Pause is the break key: "^C", exit status 255',
          end.exitStatus === 255 && rows[0] === '^C' && rows.slice(1).every(row => row === '')
            ? [] : [`status ${end.exitStatus}, text screen ${JSON.stringify(rows.slice(0, 3))}`]);
    check('Ctrl+Pause: the end line names the break key',
          endLineFindings(await endLine(page), 'Stopped by the break key (Ctrl+Pause)', 'exit status 255'));
    check('Ctrl+Pause: no page errors', errors);
    await page.close();
  }

  // A screen that cannot be opened: the graphics library's line on the text
  // screen, status 1, and the end line says so.
  {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.addInitScript(() => {
      let page;
      Object.defineProperty(window, 'vimbaPage', {
        configurable: true,
        get: () => page,
        set: value => {
          page = value;
          page.openScreen = () => false;
        },
      });
    });
    await page.goto(`${origin}/?seed=5`);
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 20000);
    await waitFor(page, () => vimbaPage.textScreen().drawn, 'the text screen drawn', 10000);
    const end = await state(page);
    const said = await page.evaluate(() => ({rows: vimbaPage.textScreen().rows.slice(0, 2),
                                             messages: document.getElementById('messages').textContent}));
    check('a screen that cannot open: status 1, the line on the text screen, the reason under the heading',
          end.exitStatus === 1 && said.rows[0] === 'BGI Error: Graphics not initialized (use InitGraph)' &&
          said.messages === 'vimba: this page has no screen to draw on\n'
            ? [] : [`status ${end.exitStatus}, ${JSON.stringify(said)}`]);
    check('a screen that cannot open: the end line says so',
          endLineFindings(await endLine(page), 'The demo could not open its screen', 'exit status 1'));
    check('a screen that cannot open: no page errors', errors);
    await page.close();
  }

  // A line on standard output (as a run-time error's report comes) follows
  // the console's text on the text screen when the program ends.
  {
    const {page, errors} = await openPage('?seed=99');
    await waitFor(page, () => vimbaPage.state().framesDrawn > 5, 'the animation');
    await page.evaluate(() => Module.print('Runtime error 207 at 1A2B:0040.\r'));
    await page.keyboard.press('q');
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    await waitFor(page, () => vimbaPage.textScreen().drawn, 'the text screen drawn', 10000);
    const {rows} = await page.evaluate(() => vimbaPage.textScreen());
    const signOff = rows.findIndex(row => row.includes('Koppiekrauw'));
    check('standard output\'s line comes onto the text screen after the credits',
          signOff > 0 && rows[signOff + 1] === 'Runtime error 207 at 1A2B:0040.'
            ? [] : [`text screen ${JSON.stringify(rows.slice(signOff))}`]);
    check('standard output: no page errors', errors);
    await page.close();
  }

  // The end line's words for the endings a page cannot be made to reach (a
  // run-time error's report is the line the program writes), beside those
  // the runs above reach.
  {
    const {page} = await openPage('?seed=abc');
    await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
    const findings = [];
    for (const [status, reported, started, words] of [
      [207, 'Runtime error 207 at 1A2B:0040.', true, 'Stopped by an invalid floating-point operation: Runtime error 207 at 1A2B:0040.'],
      [200, 'Runtime error 200 at 0C3F:0011.', true, 'Stopped by a division by zero: Runtime error 200 at 0C3F:0011.'],
      [203, 'Runtime error 203 at 77AA:0102.', false, 'Stopped by a full heap: Runtime error 203 at 77AA:0102.'],
      [1, '', true, 'The demo stopped with an error'],
    ]) {
      const said = await page.evaluate(([s, r, b]) => vimbaPage.endWords(s, r, b), [status, reported, started]);
      if (said !== words) findings.push(`status ${status}: ${JSON.stringify(said)}, not ${JSON.stringify(words)}`);
    }
    check('the end line in words: run-time errors by their report, other errors as errors', findings);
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
    check(`${query}: the end line says the address was refused`,
          endLineFindings(await endLine(page), 'The address was refused, so the demo did not start', 'exit status 2'));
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
      if (Math.abs(shown.left - (width - shown.width) / 2) > 1) {
        findings.push(`${width} x ${height}: not centred (${shown.left}, ${shown.top})`);
      }
      const covered = await coveredPoints(page);
      if (covered.length > 0) findings.push(`${width} x ${height}: covered at ${covered.slice(0, 3).join(', ')}`);
      if (shown.rendering !== 'pixelated') findings.push(`image-rendering is ${shown.rendering}`);
    }
    check('the canvas fills the window at the largest whole scale, sharp, clear of the bars', findings);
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
      search: location.search, seed: vimbaPage.state().seed, text: document.getElementById('seed').innerText,
      link: document.getElementById('seed-link').href, title: document.title,
    }));
    check('the address after the start is ?fps=30&seed=N with the run\'s seed, which the page names',
          Number.isInteger(shown.seed) && shown.search === `?fps=30&seed=${shown.seed}` &&
          shown.text.includes(`seed is ${shown.seed};`) && shown.link === `${origin}/?fps=30&seed=${shown.seed}` &&
          shown.title === `vimba - seed ${shown.seed}`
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
    check(`${how}: the credits in the text mode`, await creditsFindings(page));
    check(`${how}: no page errors`, errors);
    await page.close();
  }

  // --- the page as a person meets it ----------------------------------------
  // A desktop at 1920 x 1080 with a mouse and keyboard, and a phone held
  // upright and sideways (touch, mobile): each screenshot is kept in the
  // work folder to be looked at.
  const people = await chromium.launch({
    executablePath: options.chromium, headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    for (const device of [
      {name: 'desktop 1920x1080', viewport: {width: 1920, height: 1080}, touch: false, picture: [1280, 960]},
      {name: 'phone 390x844', viewport: {width: 390, height: 844}, touch: true, picture: [390, 292]},
      {name: 'phone 844x390', viewport: {width: 844, height: 390}, touch: true, picture: [520, 390]},
    ]) {
      const context = await people.newContext({viewport: device.viewport, hasTouch: device.touch,
                                               isMobile: device.touch, deviceScaleFactor: 1});
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      const shot = async what => page.screenshot({path: join(options.work, `${device.name.replace(/ /g, '-')}-${what}.png`)});
      await page.goto(`${origin}/?seed=21`);
      await waitFor(page, () => vimbaPage.state().framesDrawn > 20, 'the animation');
      await shot('running');
      const seen = await page.evaluate(() => {
        const visible = id => {
          const e = document.getElementById(id);
          const box = e.getBoundingClientRect();
          return !e.hidden && getComputedStyle(e).visibility === 'visible' && box.width > 0 && box.height > 0 &&
                 box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
        };
        const canvas = document.getElementById('graphics').getBoundingClientRect();
        return {
          heading: document.querySelector('h1').innerText, about: document.getElementById('about').innerText,
          seed: document.getElementById('seed').innerText, link: document.getElementById('seed-link').href,
          shown: ['intro', 'about', 'seed', 'controls', 'keys-help', 'touch-help'].filter(visible),
          canvas: [canvas.width, canvas.height],
        };
      });
      const findings = [];
      if (seen.heading !== 'vimba' || !/1995 PC graphics demo/.test(seen.about)) findings.push(`heading ${JSON.stringify(seen.heading)}, ${JSON.stringify(seen.about)}`);
      if (!seen.seed.includes('seed is 21;') || !seen.seed.includes('same seed gives the same run') ||
          seen.link !== `${origin}/?seed=21`) {
        findings.push(`seed line ${JSON.stringify(seen.seed)} -> ${seen.link}`);
      }
      for (const id of ['intro', 'about', 'seed', 'controls']) {
        if (!seen.shown.includes(id)) findings.push(`${id} is not shown within the window`);
      }
      check(`${device.name}: what this is, the seed and how to get the run again`, findings);
      check(`${device.name}: the picture at ${device.picture.join(' x ')}, no bar over it`,
            [...(seen.canvas.join() === device.picture.join() ? [] : [`the canvas is ${seen.canvas.join(' x ')}`]),
             ...(await coveredPoints(page)).slice(0, 3)]);
      check(`${device.name}: ${device.touch ? 'touch hints, no keyboard help' : 'keyboard help, no touch hints'}`,
            seen.shown.includes('keys-help') === !device.touch && seen.shown.includes('touch-help') === device.touch
              ? [] : [`shown: ${seen.shown.join(', ')}`]);

      // The Pause key: "paused" over the middle of the picture, which stays
      // exactly the program's; the next key takes the word away.
      await page.keyboard.press('Pause');
      await page.waitForTimeout(300);
      await shot('paused');
      const held = await page.evaluate(() => {
        const word = document.getElementById('paused');
        const box = word.getBoundingClientRect(), canvas = document.getElementById('graphics').getBoundingClientRect();
        return {hidden: word.hidden, text: word.innerText, paused: vimbaPage.state().paused,
                offCentre: [box.left + box.width / 2 - (canvas.left + canvas.width / 2),
                            box.top + box.height / 2 - (canvas.top + canvas.height / 2)]};
      });
      const drawn = await canvasMismatches(page);
      const pausedFindings = [];
      if (held.hidden || held.text !== 'paused' || !held.paused) pausedFindings.push(JSON.stringify(held));
      if (held.offCentre.some(d => Math.abs(d) > 1)) pausedFindings.push(`the word is ${held.offCentre} off the centre`);
      if (drawn.mismatches !== 0) pausedFindings.push(`${drawn.mismatches} pixels of the picture differ from the program's`);
      await page.keyboard.press('a');
      await page.waitForTimeout(200);
      if (!(await page.evaluate(() => document.getElementById('paused').hidden))) pausedFindings.push('the word stays after a key');
      check(`${device.name}: "paused" over the held picture, nothing drawn into it`, pausedFindings);

      // The end, as the device ends it: the credits, then "Run again" and
      // "Same seed". Same seed runs seed 21 again; Run again another one.
      const endFindings = [];
      if (device.touch) {
        const box = await page.locator('#graphics').boundingBox();
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);  // hold
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);  // go on
        if ((await state(page)).paused) endFindings.push('a second tap did not let the animation go on');
        await page.click('#end');
      } else {
        await page.keyboard.press('q');
      }
      await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
      await waitFor(page, () => vimbaPage.textScreen().drawn, 'the text screen drawn', 10000);
      await shot('ended');
      const ended = await page.evaluate(() => ['end', 'again', 'same'].map(id => !document.getElementById(id).hidden));
      check(`${device.name}: after the credits, "Run again" and "Same seed" instead of "End"`,
            [...endFindings, ...(ended.join() === 'false,true,true' ? [] : [`End, Run again, Same seed shown: ${ended}`]),
             ...(await creditsFindings(page)).slice(0, 3), ...(await coveredPoints(page)).slice(0, 3)]);
      check(`${device.name}: the end line says "The demo ended"`, endLineFindings(await endLine(page), 'The demo ended', null));
      // As seen: the text mode in the picture's place, its block letters
      // joined, the cursor alone blinking.
      const name = device.name.replace(/ /g, '-');
      const text = await textScreenShot(page, join(options.work, `${name}-text-screen.png`));
      check(`${device.name}: the text screen at ${device.picture.join(' x ')}, its block letters joined`,
            [...(text.box.width === device.picture[0] && text.box.height === device.picture[1]
              ? [] : [`the text screen is ${text.box.width} x ${text.box.height}`]),
             ...blockSeamFindings(text.png)]);
      check(`${device.name}: the cursor blinks, and nothing else changes`, await blinkFindings(page, name));
      await clickAndWaitForNewRun(page, '#same', 'the run with the same seed');
      const same = await page.evaluate(() => ({seed: vimbaPage.state().seed, search: location.search}));
      await page.keyboard.press('Escape');
      await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the second run', 10000);
      await clickAndWaitForNewRun(page, '#again', 'the run with a new seed');
      const again = await page.evaluate(() => ({seed: vimbaPage.state().seed, search: location.search}));
      check(`${device.name}: Same seed runs seed 21 again, Run again another seed`,
            same.seed === 21 && same.search === '?seed=21' && Number.isInteger(again.seed) && again.seed !== 21 &&
            again.search === `?seed=${again.seed}`
              ? [] : [`same ${JSON.stringify(same)}, again ${JSON.stringify(again)}`]);
      check(`${device.name}: no page errors`, errors);
      await context.close();
    }

    // Where neither above and below nor beside the picture leaves it its full
    // size (a 640 x 480 touch screen), the bars take room from it while they
    // show and hide 3 s after the last touch; a tap shows them again without
    // holding the animation, the next tap holds it, and held they stay.
    {
      const context = await people.newContext({viewport: {width: 640, height: 480}, hasTouch: true, isMobile: true,
                                               deviceScaleFactor: 1});
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      await page.goto(`${origin}/?seed=22`);
      await waitFor(page, () => vimbaPage.state().framesDrawn > 2, 'the animation');
      const look = () => page.evaluate(() => {
        const box = document.getElementById('graphics').getBoundingClientRect();
        return {hidden: vimbaPage.state().barsHidden, paused: vimbaPage.state().paused, canvas: [box.width, box.height]};
      });
      const findings = [];
      const first = await look();
      if (first.hidden || first.canvas[0] >= 640) findings.push(`at first: ${JSON.stringify(first)}`);
      findings.push(...(await coveredPoints(page)).slice(0, 3));
      await page.waitForTimeout(3500);
      const asleep = await look();
      if (!asleep.hidden || asleep.canvas.join() !== '640,480') findings.push(`after 3.5 s: ${JSON.stringify(asleep)}`);
      await page.screenshot({path: join(options.work, 'touch-640x480-hidden.png')});
      await page.touchscreen.tap(320, 240);
      await page.waitForTimeout(100);
      const tapped = await look();
      if (tapped.hidden || tapped.paused) findings.push(`after a tap: ${JSON.stringify(tapped)}`);
      findings.push(...(await coveredPoints(page)).slice(0, 3));
      await page.screenshot({path: join(options.work, 'touch-640x480-shown.png')});
      await page.touchscreen.tap(320, 240);
      await page.waitForTimeout(3500);
      const heldLook = await look();
      if (heldLook.hidden || !heldLook.paused) findings.push(`held for 3.5 s: ${JSON.stringify(heldLook)}`);
      check('640 x 480 touch: the bars hide after 3 s, a tap shows them, never over the picture', findings);
      check('640 x 480 touch: no page errors', errors);
      await context.close();
    }

    // A bad seed in the address: the page says so under its heading, and
    // "Run again" starts afresh with a new seed.
    {
      const context = await people.newContext({viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true});
      const page = await context.newPage();
      await page.goto(`${origin}/?seed=abc`);
      await waitFor(page, () => vimbaPage.state().exitStatus !== null, 'the end of the program', 10000);
      await page.screenshot({path: join(options.work, 'phone-390x844-bad-seed.png')});
      const said = await page.evaluate(() => {
        const message = document.getElementById('messages').getBoundingClientRect();
        const intro = document.getElementById('intro').getBoundingClientRect();
        return {text: document.getElementById('messages').innerText, inIntro: message.top >= intro.top && message.bottom <= intro.bottom,
                buttons: ['again', 'same'].map(id => !document.getElementById(id).hidden)};
      });
      const findings = [];
      if (!said.text.includes("parameter 'seed' in the address needs a whole number from 0 to 4294967295, not 'abc'") ||
          !said.inIntro || said.buttons.join() !== 'true,false') {
        findings.push(JSON.stringify(said));
      }
      await clickAndWaitForNewRun(page, '#again', 'a run with a new seed');
      const fresh = await page.evaluate(() => ({seed: vimbaPage.state().seed, search: location.search}));
      if (fresh.search !== `?seed=${fresh.seed}`) findings.push(`after Run again: ${JSON.stringify(fresh)}`);
      check('?seed=abc: the page says the seed is bad, and Run again runs a new seed', findings);
      await context.close();
    }
  } finally {
    await people.close();
  }
} catch (error) {
  ++failed;
  console.log(`FAILED: ${error.stack || error}`);
} finally {
  await browser.close();
  server.close();
  rmSync(userDataDir, {recursive: true, force: true});
}

// The site folder holds what the pages loaded and nothing else.
{
  const files = readdirSync(options.site, {recursive: true})
    .filter(name => statSync(join(options.site, name)).isFile()).sort();
  const loaded = [...served].sort();
  check(`the site folder holds only what the page loads (${loaded.join(', ')})`,
        files.join() === loaded.join() ? [] : [`the folder holds ${files.join(', ')}`]);
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
