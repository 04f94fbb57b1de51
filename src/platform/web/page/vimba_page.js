'use strict';
// The page around the program: the screen (a canvas for the graphics mode,
// the 80 x 25 text screen for the text mode), the keys, the program's output
// and its end. The program (vimba.js) reaches it through the global `vimbaPage`.

// The text screen: the console's 80 x 25 cells as the program draws them in
// the VGA's text mode (720 x 400 dots, the desktop window's text mode), one
// picture for each phase of the blinking cursor (and of blinking characters),
// which the page goes on showing in turn after the program has ended. The
// pictures fill the picture's 4:3 place sharp: each dot is drawn as a whole
// number of the canvas's pixels at least as large as the place, which the
// browser then scales down to it. The rows' text lies over the picture,
// transparent, for assistive technology and for copying.
class TextScreen {
  constructor(canvas, rowsElement, rows) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', {alpha: false});
    this.source = document.createElement('canvas');
    this.sourceContext = this.source.getContext('2d', {alpha: false});
    this.rowsElement = rowsElement;
    this.rowElements = [];
    for (let r = 0; r < rows; ++r) this.rowElements.push(rowsElement.appendChild(document.createElement('div')));
    this.incoming = [];      // pictures handed over for the next screen
    this.pictures = [];      // the screen's pictures, by phase
    this.phaseMs = {cursor: 0, blink: 0};
    this.origin = performance.now();
    this.active = false;     // the text screen is what the page shows
    this.shownPhase = -1;    // the phase the canvas shows; -1: none, or not the current pictures
    this.timer = null;
    this.drawRequested = false;
    this.place = {width: 640, height: 480};
  }

  picture(phase, data, width, height) {
    this.incoming[phase] = new ImageData(data, width, height);
  }

  // The pictures handed over are the screen now; `text` holds its rows.
  show(count, text, cursorPhaseMs, blinkPhaseMs) {
    this.pictures = this.incoming.slice(0, count);
    this.incoming = [];
    this.phaseMs = {cursor: cursorPhaseMs, blink: blinkPhaseMs};
    const rows = text.split('\n');
    this.rowElements.forEach((element, r) => {
      element.textContent = rows[r] || '';
    });
    this.shownPhase = -1;
    this.fit(this.place.width, this.place.height);  // the canvas for the pictures' size
    this.requestDraw();
  }

  // Shown (on) or hidden behind the graphics; shown anew, the phases start
  // again, the cursor shown, as when the PC's screen returned to text mode.
  setActive(on) {
    this.active = on;
    if (on) {
      this.origin = performance.now();
      this.shownPhase = -1;
      this.requestDraw();
    } else {
      clearTimeout(this.timer);
    }
  }

  // The place, `width` x `height` CSS pixels: the canvas gets the whole
  // multiple of the text mode's dots at least as large in device pixels, and
  // each row of text its height.
  fit(width, height) {
    this.place = {width, height};
    const dots = this.pictures[0] || {width: 720, height: 400};
    const scale = window.devicePixelRatio || 1;
    const across = Math.max(1, Math.ceil(width * scale / dots.width));
    const down = Math.max(1, Math.ceil(height * scale / dots.height));
    if (this.canvas.width !== across * dots.width || this.canvas.height !== down * dots.height) {
      this.canvas.width = across * dots.width;
      this.canvas.height = down * dots.height;
      this.shownPhase = -1;
      this.requestDraw();
    }
    const rowHeight = height / this.rowElements.length;
    this.rowsElement.style.lineHeight = `${rowHeight}px`;
    for (const element of this.rowElements) element.style.height = `${rowHeight}px`;  // a blank row too
    // Monospace glyphs are about 0.6 em wide: 80 of them fill the width.
    this.rowsElement.style.fontSize = `${Math.min(rowHeight * 0.9, width / 80 / 0.6)}px`;
  }

  // The phase at `now`: bit 0 the cursor hidden, bit 1 blinking characters
  // hidden; each starts shown and changes every phase length.
  phaseAt(now) {
    const elapsed = Math.max(0, now - this.origin);
    const cursor = Math.floor(elapsed / this.phaseMs.cursor) % 2;
    const blink = Math.floor(elapsed / this.phaseMs.blink) % 2;
    return this.pictures.length > 2 ? cursor | (blink << 1) : cursor;
  }

  requestDraw() {
    if (this.drawRequested) return;
    this.drawRequested = true;
    requestAnimationFrame(() => {
      this.drawRequested = false;
      this.draw();
    });
  }

  // Draws the current phase's picture when the canvas does not show it yet,
  // and waits for the next phase.
  draw() {
    clearTimeout(this.timer);
    if (!this.active || this.pictures.length === 0) return;
    const now = performance.now();
    const phase = this.phaseAt(now);
    if (phase !== this.shownPhase) {
      const picture = this.pictures[phase];
      if (this.source.width !== picture.width || this.source.height !== picture.height) {
        this.source.width = picture.width;
        this.source.height = picture.height;
      }
      this.sourceContext.putImageData(picture, 0, 0);
      this.context.imageSmoothingEnabled = false;
      this.context.drawImage(this.source, 0, 0, this.canvas.width, this.canvas.height);
      this.shownPhase = phase;
    }
    const elapsed = Math.max(0, now - this.origin);
    const next = Math.min(...[this.phaseMs.cursor, this.phaseMs.blink].map(ms => ms - elapsed % ms));
    this.timer = setTimeout(() => this.draw(), Math.max(1, next));
  }

  // For inspection: the rows' text, the phase the canvas shows, and whether
  // it shows the latest pictures.
  snapshot() {
    return {rows: this.rowElements.map(element => element.textContent), phase: this.shownPhase,
            drawn: this.shownPhase >= 0 && !this.drawRequested, pictures: this.pictures.length,
            phaseMs: this.phaseMs};
  }
}

// Keys that alone are no key press of the PC keyboard: they neither end a
// hold nor reach the program on their own.
const modifierCodes = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft',
                               'AltRight', 'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'CapsLock',
                               'NumLock', 'ScrollLock']);

// How long a press on the screen lasts before it ends the animation.
const longPressMs = 700;

// How long the bars stay after the last touch where they hide (they hide
// only where no place beside the picture leaves it its full size).
const barsStayMs = 3000;

// The run-time errors the program reports, in words.
const runTimeErrors = {
  200: 'a division by zero', 203: 'a full heap', 204: 'an invalid pointer', 205: 'a floating-point overflow',
  207: 'an invalid floating-point operation',
};

// What the page says when the program has ended with `status`: the words;
// `reported` is the program's last line of standard output, `started`
// whether the animation began.
function endWords(status, reported, started) {
  if (status === 0) return 'The demo ended';
  if (status === 255) return 'Stopped by the break key (Ctrl+Pause)';
  const report = /^Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.$/.exec(reported);
  if (report) return `Stopped by ${runTimeErrors[report[1]] || 'a run-time error'}: ${report[0]}`;
  if (status === 1 && !started) return 'The demo could not open its screen';
  if (status === 2 && !started) return 'The address was refused, so the demo did not start';
  return 'The demo stopped with an error';
}

var vimbaPage = (() => {
  const body = document.body;
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('graphics');
  const context = canvas.getContext('2d', {alpha: false});
  const panelElement = document.getElementById('panel');
  const statusDetail = document.getElementById('status-detail');
  const pausedElement = document.getElementById('paused');
  const intro = document.getElementById('intro');
  const controls = document.getElementById('controls');
  const statusElement = document.getElementById('status');
  const seedElement = document.getElementById('seed');
  const messages = document.getElementById('messages');
  const keysHelp = document.getElementById('keys-help');
  const touchHelp = document.getElementById('touch-help');
  const textScreen = new TextScreen(document.getElementById('text-mode'),
                                    document.getElementById('text-rows'), 25);

  const keys = [];
  let graphics = false;       // the graphics canvas shows, not the text screen
  let framesDrawn = 0;
  let lastDraw = null;        // wasm addresses of the last picture drawn
  let finalPicture = null;    // copies taken when graphics mode closed
  let exitStatus = null;
  const output = [];          // lines of standard output not yet on the text screen
  let lastOutput = '';        // the last line of standard output
  let pictureSize = {width: 640, height: 480};
  let paused = false;         // Pause holds the animation
  let seed = null;
  let pressTimer = null;      // a press on the screen that may become a long one
  let pressRevealed = false;  // that press showed the hidden bars, and does nothing else
  let barsHide = false;       // this window's layout hides the bars while the picture shows
  let barsAwake = true;       // shown since the last touch, where they hide
  let barsTimer = null;

  function setStatus(text) {
    statusElement.textContent = text;
  }

  // Help for the ways of input the device has: keys where there is a
  // keyboard (a fine pointer goes with one), touch where there is a touch
  // screen; a key or a touch that arrives shows its help too.
  keysHelp.hidden = !(matchMedia('(any-pointer: fine)').matches ||
                      matchMedia('(any-hover: hover)').matches);
  touchHelp.hidden = !(navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches);
  function showHelp(element) {
    if (!element.hidden || exitStatus !== null) return;
    element.hidden = false;
    layout();
  }

  // The largest whole-number scale of the picture that fits, or, when not
  // even 1x fits (a phone), the largest size that fits; sharp either way
  // (pixelated), 4:3 kept.
  function scaleFor(width, height) {
    if (width <= 0 || height <= 0) return 0;
    const fit = Math.min(width / pictureSize.width, height / pictureSize.height);
    return fit >= 1 ? Math.floor(fit) : fit;
  }

  // The room the bars take in one arrangement, and the picture's scale in
  // the rest: "stacked" puts the intro above and the controls below,
  // "sides" the intro left and the controls right, each column as wide as
  // the room beside the picture at its full size.
  function arrange(name, width, height) {
    body.classList.remove('layout-stacked', 'layout-sides');
    body.classList.add(`layout-${name}`);
    if (name === 'stacked') {
      intro.style.width = controls.style.width = '';
      // Whole pixels, rounded up: the picture starts below a bar's last row.
      const top = Math.ceil(intro.getBoundingClientRect().height);
      const bottom = Math.ceil(controls.getBoundingClientRect().height);
      return {name, top, bottom, left: 0, right: 0, scale: scaleFor(width, height - top - bottom)};
    }
    const column = Math.min(360, Math.floor((width - pictureSize.width * scaleFor(width, height)) / 2));
    if (column < 150) return {name, scale: 0};
    intro.style.width = controls.style.width = `${column}px`;
    if (intro.scrollHeight > height || controls.scrollHeight > height) return {name, scale: 0};
    return {name, top: 0, bottom: 0, left: column, right: column,
            scale: scaleFor(width - 2 * column, height)};
  }

  // The screen fills the window and the bars never cover the picture: they
  // go where the picture keeps the size it has without them; where no
  // arrangement leaves it that size, they take room from it while shown and
  // hide barsStayMs after the last touch (a tap shows them again), except
  // while the animation is held or over.
  function layout() {
    const width = window.innerWidth, height = window.innerHeight;
    const bare = scaleFor(width, height);
    const stacked = arrange('stacked', width, height);
    const sides = arrange('sides', width, height);
    const best = stacked.scale >= sides.scale ? stacked : sides;
    arrange(best.name, width, height);
    barsHide = best.scale < bare;
    const hidden = barsHide && !barsAwake && !paused && exitStatus === null;
    body.classList.toggle('bars-hidden', hidden);
    const room = hidden ? {top: 0, bottom: 0, left: 0, right: 0, scale: bare} : best;
    const w = Math.floor(pictureSize.width * room.scale);
    const h = Math.floor(pictureSize.height * room.scale);
    // In the middle of the window where that leaves the bars clear, else in
    // the middle of the room they leave.
    let left = Math.floor((width - w) / 2), top = Math.floor((height - h) / 2);
    if (left < room.left || width - left - w < room.right) {
      left = room.left + Math.floor((width - room.left - room.right - w) / 2);
    }
    if (top < room.top || height - top - h < room.bottom) {
      top = room.top + Math.floor((height - room.top - room.bottom - h) / 2);
    }
    for (const element of [canvas, panelElement]) {
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
      element.style.width = `${w}px`;
      element.style.height = `${h}px`;
    }
    pausedElement.style.left = `${left + w / 2}px`;
    pausedElement.style.top = `${top + h / 2}px`;
    textScreen.fit(w, h);
  }

  // A touch, a click, the mouse moving or a key: the bars show (where they
  // hide) and stay for barsStayMs more.
  function wakeBars() {
    clearTimeout(barsTimer);
    barsTimer = setTimeout(() => {
      barsAwake = false;
      if (barsHide) layout();
    }, barsStayMs);
    if (!barsAwake) {
      barsAwake = true;
      if (barsHide) layout();
    }
  }

  function showGraphics(on) {
    graphics = on;
    canvas.hidden = !on;
    panelElement.hidden = on;
    textScreen.setActive(!on);
  }

  function setPaused(on) {
    paused = on;
    pausedElement.hidden = !(on && graphics && exitStatus === null);
    if (exitStatus === null && graphics) setStatus(on ? 'Held: a key or a tap goes on' : 'Running');
    layout();
    if (!on) wakeBars();  // from now on, they may hide again
  }

  function pushKey(event) {
    keys.push({
      code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey,
      alt: event.altKey, capsLock: event.getModifierState('CapsLock'),
      numLock: event.getModifierState('NumLock'),
    });
  }

  // Leaving the animation as q does (the End button, a long press).
  function endAnimation() {
    if (exitStatus !== null || !graphics) return;
    setPaused(false);
    keys.push({code: 'KeyQ', key: 'q', shift: false, ctrl: false, alt: false, capsLock: false,
               numLock: false});
    screen.focus();
  }

  function onKey(event) {
    showHelp(keysHelp);
    wakeBars();
    if (exitStatus !== null) return;
    const pause = event.code === 'Pause';
    // The browser keeps its own shortcuts (Ctrl+R, Ctrl+W, ...), except Ctrl+Pause.
    if (!(event.ctrlKey || event.metaKey) || pause) event.preventDefault();
    // Pause holds the animation, as the PC's BIOS did, until the next key,
    // which is swallowed; Ctrl+Pause, the break key, ends the hold and counts.
    if (pause && !event.ctrlKey) {
      if (graphics && !event.repeat) setPaused(true);
      return;
    }
    if (paused && !modifierCodes.has(event.code)) {
      setPaused(false);
      if (!(pause && event.ctrlKey)) return;
    }
    pushKey(event);
  }

  // A tap or click on the screen holds the animation or lets it go on; a
  // long press ends it.
  function onPressStart(event) {
    if (exitStatus !== null || !graphics || !event.isPrimary) return;
    clearTimeout(pressTimer);
    pressTimer = setTimeout(() => {
      pressTimer = null;
      endAnimation();
    }, longPressMs);
  }
  function onPressEnd() {
    if (pressTimer === null) return;  // no press, or a long one that ended the animation
    clearTimeout(pressTimer);
    pressTimer = null;
    if (exitStatus === null && graphics && !pressRevealed) setPaused(!paused);
    screen.focus();
  }
  function onPressCancel() {
    clearTimeout(pressTimer);
    pressTimer = null;
  }

  // The seed of the run, in the intro and in the address, so that the
  // address repeats the run when shared.
  function showSeed(value) {
    seed = value;
    document.getElementById('seed-number').textContent = String(value);
    document.title = `vimba - seed ${value}`;
    const address = new URL(window.location.href);
    address.searchParams.set('seed', String(value));
    history.replaceState(history.state, '', address);
    document.getElementById('seed-link').href = address.href;
    seedElement.hidden = false;
    layout();
  }

  // After the end: the page once more, with a new seed or the same one. An
  // address the program refused starts afresh.
  function runAgain(sameSeed) {
    const address = new URL(window.location.href);
    if (exitStatus === 2 && seed === null) {
      address.search = '';
    } else if (!sameSeed) {
      address.searchParams.delete('seed');
    }
    window.location.assign(address.href);
  }

  function copyPicture() {
    if (!lastDraw) return null;
    const {indices, registers, width, height} = lastDraw;
    return {
      width, height,
      indices: Module.HEAPU8.slice(indices, indices + width * height),
      registers: Module.HEAPU8.slice(registers, registers + 768),
    };
  }

  document.addEventListener('keydown', onKey);
  // Seen before the screen's own handler: whether this press finds the bars
  // hidden is known before it shows them.
  document.addEventListener('pointerdown', event => {
    pressRevealed = body.classList.contains('bars-hidden');
    if (event.pointerType === 'touch') showHelp(touchHelp);
    wakeBars();
  }, true);
  document.addEventListener('pointermove', event => {
    if (event.pointerType === 'mouse') wakeBars();
  });
  canvas.addEventListener('pointerdown', onPressStart);
  canvas.addEventListener('pointerup', onPressEnd);
  canvas.addEventListener('pointercancel', onPressCancel);
  canvas.addEventListener('pointerleave', onPressCancel);
  canvas.addEventListener('contextmenu', event => event.preventDefault());
  // The program's end unwinds its stack as an ExitStatus; when the program
  // was resumed by a promise, that arrives here as the promise's rejection.
  window.addEventListener('unhandledrejection', event => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  document.getElementById('fullscreen').addEventListener('click', () => {
    screen.requestFullscreen().catch(() => {});
    screen.focus();
  });
  document.getElementById('end').addEventListener('click', endAnimation);
  document.getElementById('again').addEventListener('click', () => runAgain(false));
  document.getElementById('same').addEventListener('click', () => runAgain(true));
  showGraphics(false);
  layout();
  wakeBars();

  return {
    hasScreen: () => true,
    openScreen(width, height, runSeed) {
      pictureSize = {width, height};
      canvas.width = width;
      canvas.height = height;
      layout();
      showGraphics(true);
      screen.focus();
      setStatus('Running');
      showSeed(runSeed);
      return true;
    },
    draw(image, indices, registers) {
      context.putImageData(image, 0, 0);
      lastDraw = {indices, registers, width: image.width, height: image.height};
      ++framesDrawn;
    },
    closeScreen() {
      finalPicture = copyPicture();
      setPaused(false);
      showGraphics(false);
    },
    takeKey: () => keys.shift(),
    paused: () => paused,
    textPicture: (phase, data, width, height) => textScreen.picture(phase, data, width, height),
    showTextScreen(count, text, cursorPhaseMs, blinkPhaseMs) {
      textScreen.show(count, text, cursorPhaseMs, blinkPhaseMs);
    },
    output(line) {
      lastOutput = line.replace(/[\r\n]/g, '');
      output.push(lastOutput);
    },
    // The lines of standard output for the text screen, each ending in a
    // line feed; '' when none waits.
    takeOutput: () => output.splice(0).map(line => `${line}\n`).join(''),
    message(line) {
      console.warn(line);
      messages.hidden = false;
      messages.textContent += `${line}\n`;
      layout();
    },
    exited(status) {
      exitStatus = status;
      keysHelp.hidden = touchHelp.hidden = true;  // nothing left to press
      document.getElementById('end').hidden = true;
      document.getElementById('again').hidden = false;
      document.getElementById('same').hidden = seed === null;
      setPaused(false);
      setStatus(endWords(status, lastOutput, seed !== null));
      statusDetail.textContent = `exit status ${status}`;
      statusDetail.hidden = status === 0;
    },
    // For tests and the curious: what the page shows and holds.
    state: () => ({graphics, framesDrawn, exitStatus, pictureSize, paused, seed,
                   barsHidden: body.classList.contains('bars-hidden')}),
    picture: () => finalPicture || copyPicture(),
    textScreen: () => textScreen.snapshot(),
    endWords,
  };
})();

var Module = {
  print: line => vimbaPage.output(line),
  printErr: line => vimbaPage.message(line),
  onExit: status => vimbaPage.exited(status),
  onAbort: what => vimbaPage.message(`vimba stopped: ${what}`),
};
