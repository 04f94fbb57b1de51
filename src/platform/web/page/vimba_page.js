'use strict';
// The page around the program: the screen (a canvas for the graphics mode,
// an 80 x 25 panel for the text mode), the keys, the program's output and its
// end. The program (vimba.js) reaches it through the global `vimbaPage`.

// The text panel: 80 x 25 cells of a character and an attribute (bits 0-3
// foreground, 4-6 background, 7 blink). The console decides where the cursor
// goes; the panel keeps the cells and shows them.
class TextPanel {
  constructor(element, columns, rows) {
    this.element = element;
    this.columns = columns;
    this.rows = rows;
    this.cells = [];
    this.rowElements = [];
    for (let r = 0; r < rows; ++r) {
      this.cells.push(this.blankRow(0x07));
      const div = document.createElement('div');
      element.appendChild(div);
      this.rowElements.push(div);
    }
    this.row = 0;
    this.column = 0;
    this.dirty = new Set();
    for (let r = 0; r < rows; ++r) this.dirty.add(r);
    this.render();
  }

  blankRow(attribute) {
    return Array.from({length: this.columns}, () => ({ch: ' ', attr: attribute}));
  }

  text(text, attribute) {
    for (const ch of text) {
      if (this.column >= this.columns) {  // only the raw output lines go past the edge
        this.carriageReturn();
        this.lineFeed(attribute);
      }
      this.cells[this.row][this.column++] = {ch, attr: attribute};
      this.dirty.add(this.row);
    }
    this.render();
  }

  backspace() {
    if (this.column > 0) --this.column;
  }

  carriageReturn() {
    this.column = 0;
  }

  // One line down; below the last line the screen scrolls up by one line and
  // the new bottom line is blank in the attribute.
  lineFeed(attribute) {
    if (this.row < this.rows - 1) {
      ++this.row;
    } else {
      this.cells.shift();
      this.cells.push(this.blankRow(attribute));
      for (let r = 0; r < this.rows; ++r) this.dirty.add(r);
    }
    this.render();
  }

  clear(attribute) {
    for (let r = 0; r < this.rows; ++r) {
      this.cells[r] = this.blankRow(attribute);
      this.dirty.add(r);
    }
    this.row = 0;
    this.column = 0;
    this.render();
  }

  // A line of the program's standard output, at the cursor, in light grey.
  outputLine(line) {
    this.text(line.replace(/[\r\n]/g, ''), 0x07);
    this.carriageReturn();
    this.lineFeed(0x07);
  }

  static escape(text) {
    return text.replace(/[&<>"']/g, c => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'})[c]);
  }

  static classes(attribute) {
    const names = [`f${attribute & 0x0f}`, `b${(attribute >> 4) & 0x07}`];
    if (attribute & 0x80) names.push('blink');
    return names.join(' ');
  }

  // Each row is runs of one attribute, one span per run.
  rowHtml(cells) {
    let html = '';
    for (let start = 0; start < cells.length;) {
      let end = start;
      let run = '';
      while (end < cells.length && cells[end].attr === cells[start].attr) run += cells[end++].ch;
      html += `<span class="${TextPanel.classes(cells[start].attr)}">${TextPanel.escape(run)}</span>`;
      start = end;
    }
    return html;
  }

  render() {
    for (const r of this.dirty) this.rowElements[r].innerHTML = this.rowHtml(this.cells[r]);
    this.dirty.clear();
  }

  // The screen as text rows and attribute rows, for inspection.
  snapshot() {
    return this.cells.map(row => ({
      text: row.map(c => c.ch).join(''),
      attributes: row.map(c => c.attr),
    }));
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

var vimbaPage = (() => {
  const body = document.body;
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('graphics');
  const context = canvas.getContext('2d', {alpha: false});
  const panelElement = document.getElementById('panel');
  const pausedElement = document.getElementById('paused');
  const intro = document.getElementById('intro');
  const controls = document.getElementById('controls');
  const statusElement = document.getElementById('status');
  const seedElement = document.getElementById('seed');
  const messages = document.getElementById('messages');
  const keysHelp = document.getElementById('keys-help');
  const touchHelp = document.getElementById('touch-help');
  const panel = new TextPanel(panelElement, 80, 25);

  const keys = [];
  let graphics = false;       // the canvas shows, not the panel
  let framesDrawn = 0;
  let lastDraw = null;        // wasm addresses of the last picture drawn
  let finalPicture = null;    // copies taken when graphics mode closed
  let exitStatus = null;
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
    const rowHeight = h / 25;
    panelElement.style.lineHeight = `${rowHeight}px`;
    // Monospace glyphs are about 0.6 em wide: 80 of them fill the width.
    panelElement.style.fontSize = `${Math.min(rowHeight * 0.9, w / 80 / 0.6)}px`;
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
    panel,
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
    output(line) {
      panel.outputLine(line);
    },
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
      setStatus(status === 0 ? 'Ended' : `Ended (exit status ${status})`);
    },
    // For tests and the curious: what the page shows and holds.
    state: () => ({graphics, framesDrawn, exitStatus, pictureSize, paused, seed,
                   barsHidden: body.classList.contains('bars-hidden')}),
    picture: () => finalPicture || copyPicture(),
    textScreen: () => panel.snapshot(),
  };
})();

var Module = {
  print: line => vimbaPage.output(line),
  printErr: line => vimbaPage.message(line),
  onExit: status => vimbaPage.exited(status),
  onAbort: what => vimbaPage.message(`vimba stopped: ${what}`),
};
