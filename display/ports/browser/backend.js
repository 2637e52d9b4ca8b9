// The page's side of the browser back end (display/ports/browser/browser.cpp):
// the canvas, the key events typed into it (or sent by the page's own
// buttons), the tone, the window's title and the request to stop. Bundled
// into the module's script; the page hands over its canvas with
// Module.screen.attach(canvas).
Module.screen = (() => {
  // The standard 16-colour palette, in colour-number order.
  const palette = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  const width = 640, height = 480;
  // Keys whose browser meaning (reload, find, focus moves, menus) must not
  // happen while a program has the keyboard.
  const taken = /^(F\d+|Arrow\w+|Home|End|PageUp|PageDown|Insert|Delete|Tab|Backspace|Enter|NumpadEnter|Escape|Space)$/;
  // The window's own keys with Control (pause, slower, faster, full speed,
  // save, help, back, forward, copy the session): the browser's print,
  // zoom, save, history, undo and address bar must not happen either.
  const windowKeys = /^(KeyP|KeyS|KeyH|KeyZ|KeyY|KeyL|Minus|Equal|Digit0|NumpadSubtract|NumpadAdd|Numpad0)$/;

  const screen = {
    palette,
    canvas: null,
    listening: null,
    context: null,
    image: null,
    words: null,
    events: [],
    pointerEvents: [],
    lastPress: null,
    stopRequested: false,
    keyWaiter: null,
    audio: null,
    onOpen: null,
    onKey: null,
    onTitle: null,
    onFullscreen: null,
    onNoSound: null,
    // Where the pointer is over the screen ({x, y} in its pixels), or null
    // when it left: for the page's line of where the picture lies.
    onPointerAt: null,
    // Called at the program's first turn for the browser after it took
    // keys: by then it has seen them (the recording follows).
    onKeysSeen: null,
    // Called at each of the program's turns for the browser (every few
    // milliseconds while it draws, at the start of each wait).
    onTurn: null,
    keysTaken: false,
    // A key or the pointer came from the user (or the page's buttons) since
    // the page last cleared it.
    acted: false,
    // The frame last shown, as colour numbers (what Save PNG writes).
    frame: null,

    attach(canvas) {
      this.canvas = canvas;
      // Every listener goes with detach (a module that failed gives the
      // canvas to a fresh one).
      this.listening = new AbortController();
      const signal = this.listening.signal;
      this.context = canvas.getContext('2d', {alpha: false});
      this.image = this.context.createImageData(width, height);
      this.words = new Uint32Array(this.image.data.buffer);
      // A canvas whose context the browser lost and gave back is blank: the
      // whole picture again, since the frames after it bring only their
      // changes.
      canvas.addEventListener('contextrestored', () => this.context.putImageData(this.image, 0, 0), {signal});
      canvas.addEventListener('keydown', (event) => this.keydown(event), {signal});
      // The pointer (a mouse, a pen, a finger) on the canvas: the program
      // makes its own keys of it (display/host/pointer.h). The canvas keeps
      // a touch to itself rather than scrolling or zooming the page, and a
      // right click rather than the browser's menu.
      canvas.style.touchAction = 'none';
      // The other button's click is the menu's event, which every engine
      // sends (on the press or the release, as its system has it) where
      // some send no release of the button; a finger's long press, which
      // some make a menu's event too, is the page's own.
      canvas.addEventListener('contextmenu', (event) => {
        event.preventDefault();
        if (this.touch || this.lastPointerType === 'touch') return;
        this.pointer(1, event, 1, true);
        this.pointer(3, event, 0, true);
      }, {signal});
      canvas.addEventListener('pointerdown', (event) => {
        this.lastPointerType = event.pointerType;
        if (event.pointerType === 'touch') return this.touchDown(event);
        if (event.button !== 0) return;
        canvas.setPointerCapture(event.pointerId);
        this.pointer(1, event, this.pressCount(event));
      }, {signal});
      canvas.addEventListener('pointermove', (event) => {
        if (this.onPointerAt) this.onPointerAt(this.at(event));
        if (event.pointerType === 'touch') return this.touchMove(event);
        if (event.buttons & 1) this.pointer(2, event, 0);
      }, {signal});
      canvas.addEventListener('pointerup', (event) => {
        if (event.pointerType === 'touch') return this.touchUp(event, false);
        if (event.button === 0) this.pointer(3, event, 0);
      }, {signal});
      canvas.addEventListener('pointercancel', (event) => {
        if (event.pointerType === 'touch') this.touchUp(event, true);
      }, {signal});
      canvas.addEventListener('pointerleave', (event) => {
        if (event.pointerType !== 'touch' && this.onPointerAt) this.onPointerAt(null);
      }, {signal});
      canvas.addEventListener('wheel', (event) => {
        event.preventDefault();
        if (event.deltaY !== 0) this.pointer(4, event, event.deltaY < 0 ? 1 : -1);
      }, {passive: false, signal});
    },

    // The canvas left alone: no more listeners, pictures or callbacks.
    detach() {
      if (this.listening) this.listening.abort();
      this.listening = null;
      this.context = null;
      this.onOpen = this.onKey = this.onTitle = this.onFullscreen = this.onNoSound = this.onKeysSeen = null;
      this.onPointerAt = null;
      if (this.audio) this.audio.close().catch(() => {});
      this.audio = null;
    },

    // Where on the screen the pointer is: the canvas shows it whole, scaled.
    at(event) {
      const rect = this.canvas.getBoundingClientRect();
      return {x: Math.floor((event.clientX - rect.left) * width / rect.width),
        y: Math.floor((event.clientY - rect.top) * height / rect.height)};
    },

    pointer(type, event, count, secondary = false) {
      const {x, y} = this.at(event);
      this.acted = true;
      this.pointerEvents.push({type, x, y, count, secondary});
      if (this.keyWaiter) this.keyWaiter();
    },

    // Two presses within half a second and a few pixels are a double click
    // (or a double tap), counted here alike for mice and fingers.
    pressCount(event) {
      const now = performance.now(), last = this.lastPress;
      const again = last && now - last.time < 500 && Math.abs(event.clientX - last.x) < 8 &&
          Math.abs(event.clientY - last.y) < 8 && last.count < 2;
      this.lastPress = {time: now, x: event.clientX, y: event.clientY, count: again ? 2 : 1};
      return this.lastPress.count;
    },

    // Fingers. One finger's press is held back until it is known what it
    // is: lifted soon, a tap (two in a row, a double tap); moved beyond a
    // few pixels of the screen, a drag from where it went down; held still
    // for half a second, a long press, which is the other button's click
    // (out by two in the explorer). A second finger on a press held back
    // makes the two a pinch: their spread sizes the frame, a notch of the
    // wheel (a shrink or grow key) for every 16 pixels of the screen it
    // changes by, apart to grow, together to shrink; two fingers lifted
    // without a pinch or a move are a tap of the other button at their
    // middle.
    touch: null,
    lastPointerType: null,
    touchDown(event) {
      const touch = this.touch;
      if (!touch) {
        const count = this.pressCount(event);
        this.touch = {id: event.pointerId, from: event, count, state: 'held', timer: setTimeout(() => {
          if (this.touch && this.touch.state === 'held') {
            this.touch.state = 'long';
            this.lastPress = null;
            this.pointer(1, this.touch.from, 1, true);
            this.pointer(3, this.touch.from, 0, true);
          }
        }, 500)};
      } else if (touch.state === 'held' && !touch.second) {
        clearTimeout(touch.timer);
        touch.state = 'two';
        touch.second = {id: event.pointerId, from: event};
        touch.at = new Map([[touch.id, touch.from], [event.pointerId, event]]);
        touch.spread = this.spread(touch.at);
        touch.notches = 0;
        touch.moved = false;
      }
    },
    spread(at) {
      const [a, b] = [...at.values()].map((e) => this.at(e));
      return Math.hypot(a.x - b.x, a.y - b.y);
    },
    touchMove(event) {
      const touch = this.touch;
      if (!touch) return;
      if (touch.state === 'two') {
        if (!touch.at.has(event.pointerId)) return;
        touch.at.set(event.pointerId, event);
        const moved = this.at(event), from = this.at(event.pointerId === touch.id ? touch.from : touch.second.from);
        if (Math.abs(moved.x - from.x) > 4 || Math.abs(moved.y - from.y) > 4) touch.moved = true;
        const notches = Math.trunc((this.spread(touch.at) - touch.spread) / 16);
        if (notches !== touch.notches) this.pointer(4, event, touch.notches - notches);
        touch.notches = notches;
        return;
      }
      if (event.pointerId !== touch.id) return;
      if (touch.state === 'held') {
        const moved = this.at(event), from = this.at(touch.from);
        if (Math.abs(moved.x - from.x) <= 4 && Math.abs(moved.y - from.y) <= 4) return;
        clearTimeout(touch.timer);
        touch.state = 'drag';
        this.pointer(1, touch.from, touch.count);
      }
      if (touch.state === 'drag') this.pointer(2, event, 0);
    },
    touchUp(event, cancelled) {
      const touch = this.touch;
      if (!touch) return;
      if (touch.state === 'two') {
        if (!touch.at.has(event.pointerId)) return;
        touch.at.delete(event.pointerId);
        if (touch.at.size > 0) return;
        this.touch = null;
        if (touch.moved || touch.notches !== 0 || cancelled) return;
        const a = touch.from, b = touch.second.from;
        const middle = {clientX: (a.clientX + b.clientX) / 2, clientY: (a.clientY + b.clientY) / 2};
        this.lastPress = null;
        this.pointer(1, middle, 1, true);
        this.pointer(3, middle, 0, true);
        return;
      }
      if (event.pointerId !== touch.id) return;
      clearTimeout(touch.timer);
      this.touch = null;
      if (touch.state === 'held' && !cancelled) {
        this.pointer(1, touch.from, touch.count);
        this.pointer(3, touch.from, 0);
      } else if (touch.state === 'drag') {
        this.pointer(3, event, 0);
      }
    },

    keydown(event) {
      const control = event.ctrlKey || event.metaKey;
      if (taken.test(event.code) || (event.key.length === 1 && !control) || (control && windowKeys.test(event.code))) {
        event.preventDefault();
      }
      // A key is the gesture after which a page may play sound.
      if (this.audio && this.audio.state === 'suspended') this.audio.resume().catch(() => {});
      // Alt+Enter: fullscreen is the page's, and only a key's own handler
      // may ask for it.
      if (event.altKey && !control && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        event.preventDefault();
        if (this.onFullscreen) this.onFullscreen();
        return;
      }
      this.send(event.code, event.key,
          {numLock: event.getModifierState('NumLock'), control, alt: event.altKey, shift: event.shiftKey});
      if (this.onKey) this.onKey(event);
    },

    // A key from the page's own buttons, taken as if typed into the canvas.
    send(code, key, {numLock = true, control = false, alt = false, shift = false} = {}) {
      this.events.push({code, key, numLock, control, alt, shift});
      this.acted = true;
      if (this.keyWaiter) this.keyWaiter();
    },

    // A turn for the browser: a message to ourselves runs after the events
    // and the painting that are due, without the delay of a timer.
    yieldToBrowser() {
      this.turn();
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          resolve();
        };
        channel.port2.postMessage(0);
      });
    },

    turn() {
      if (this.onTurn) this.onTurn();
      if (this.keysTaken && this.onKeysSeen) {
        this.keysTaken = false;
        this.onKeysSeen();
      }
    },

    waitForKey(timeoutMs) {
      this.turn();
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          this.keyWaiter = null;
          resolve();
        };
        const timer = setTimeout(done, timeoutMs);
        this.keyWaiter = done;
      });
    },

    // The next key event into the two buffers (code, key) as UTF-8; returns
    // 0 when there is none, else 1 | 2 (Num Lock on) | 4 (Control or Meta)
    // | 8 (Alt) | 16 (Shift).
    takeEvent(code, codeSize, key, keySize) {
      const event = this.events.shift();
      if (!event) return 0;
      this.keysTaken = true;
      stringToUTF8(event.code, code, codeSize);
      stringToUTF8(event.key, key, keySize);
      return 1 | (event.numLock ? 2 : 0) | (event.control ? 4 : 0) | (event.alt ? 8 : 0) | (event.shift ? 16 : 0);
    },

    // The graphics screen, or the 640 x 400 text screen in the middle of
    // the canvas on black.
    // The port sends the rows first to last that changed, when the frame
    // has the size of the one before, and the whole frame when it has not.
    present(pixels, frameWidth, frameHeight, first, last) {
      const frame = this.frame;
      if (!frame || frame.width !== frameWidth || frame.height !== frameHeight) {
        this.show(HEAPU8.slice(pixels, pixels + frameWidth * frameHeight), frameWidth, frameHeight);
        return;
      }
      const from = first * frameWidth, to = (last + 1) * frameWidth;
      frame.numbers.set(HEAPU8.subarray(pixels + from, pixels + to), from);
      this.paint(first, last);
    },

    // Colour numbers, frameWidth x frameHeight, on the canvas.
    show(numbers, frameWidth, frameHeight) {
      this.frame = {numbers, width: frameWidth, height: frameHeight};
      this.paint(0, frameHeight - 1);
    },

    // Rows first to last of the frame onto the canvas (the whole canvas,
    // black around the frame, when they are all of it).
    paint(first, last) {
      if (!this.context) return;
      const {numbers, width: frameWidth, height: frameHeight} = this.frame;
      const words = this.words;
      const colours = this.colours || (this.colours = palette.map(
          (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0));
      const top = (height - frameHeight) >> 1;
      const whole = first === 0 && last === frameHeight - 1;
      if (whole) {
        words.fill(colours[0], 0, top * width);
        words.fill(colours[0], (top + frameHeight) * width);
      }
      for (let row = first; row <= last; ++row) {
        const at = row * frameWidth, to = (top + row) * width;
        for (let column = 0; column < frameWidth; ++column) words[to + column] = colours[numbers[at + column] & 15];
      }
      if (whole) this.context.putImageData(this.image, 0, 0);
      else this.context.putImageData(this.image, 0, 0, 0, top + first, width, last - first + 1);
      if (this.firstPresent === undefined) this.firstPresent = performance.now();
    },

    tone(hz, durationMs) {
      try {
        if (!this.audio) this.audio = new AudioContext();
        const audio = this.audio;
        const oscillator = audio.createOscillator();
        const gain = audio.createGain();
        oscillator.type = 'square';
        oscillator.frequency.value = hz;
        gain.gain.value = 0.1;
        oscillator.connect(gain).connect(audio.destination);
        oscillator.start();
        oscillator.stop(audio.currentTime + durationMs / 1000);
        // Before the user's first key the browser may keep the sound off.
        if (audio.state !== 'running' && this.onNoSound) this.onNoSound();
      } catch (error) {
        // No sound: the pause is kept all the same.
      }
    },

    title(text) {
      if (this.onTitle) this.onTitle(text);
    },

    opened(title) {
      this.events = [];
      this.pointerEvents = [];
      this.stopRequested = false;
      if (this.onOpen) this.onOpen(title);
    },

    // The program ends at its next poll or wait, as when a window is closed.
    stop() {
      this.stopRequested = true;
      if (this.keyWaiter) this.keyWaiter();
    },
  };
  return screen;
})();
