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
  // save, help): the browser's print, zoom, save and history must not
  // happen either.
  const windowKeys = /^(KeyP|KeyS|KeyH|Minus|Equal|Digit0|NumpadSubtract|NumpadAdd|Numpad0)$/;

  const screen = {
    palette,
    canvas: null,
    context: null,
    image: null,
    words: null,
    events: [],
    stopRequested: false,
    keyWaiter: null,
    audio: null,
    onOpen: null,
    onKey: null,
    onTitle: null,
    onFullscreen: null,
    onNoSound: null,
    // Called at the program's first turn for the browser after it took
    // keys: by then it has seen them (the recording follows).
    onKeysSeen: null,
    keysTaken: false,
    // The frame last shown, as colour numbers (what Save PNG writes).
    frame: null,

    attach(canvas) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d', {alpha: false});
      this.image = this.context.createImageData(width, height);
      this.words = new Uint32Array(this.image.data.buffer);
      canvas.addEventListener('keydown', (event) => this.keydown(event));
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
      this.send(event.code, event.key, {numLock: event.getModifierState('NumLock'), control, alt: event.altKey});
      if (this.onKey) this.onKey(event);
    },

    // A key from the page's own buttons, taken as if typed into the canvas.
    send(code, key, {numLock = true, control = false, alt = false} = {}) {
      this.events.push({code, key, numLock, control, alt});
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
    // 0 when there is none, else 1 | 2 (Num Lock on) | 4 (Control or Meta).
    takeEvent(code, codeSize, key, keySize) {
      const event = this.events.shift();
      if (!event) return 0;
      this.keysTaken = true;
      stringToUTF8(event.code, code, codeSize);
      stringToUTF8(event.key, key, keySize);
      return 1 | (event.numLock ? 2 : 0) | (event.control ? 4 : 0) | (event.alt ? 8 : 0);
    },

    // The graphics screen, or the 640 x 400 text screen in the middle of
    // the canvas on black.
    present(pixels, frameWidth, frameHeight) {
      this.show(HEAPU8.slice(pixels, pixels + frameWidth * frameHeight), frameWidth, frameHeight);
    },

    // Colour numbers, frameWidth x frameHeight, on the canvas.
    show(numbers, frameWidth, frameHeight) {
      this.frame = {numbers, width: frameWidth, height: frameHeight};
      if (!this.context) return;
      const words = this.words;
      const colours = this.colours || (this.colours = palette.map(
          (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0));
      const top = (height - frameHeight) >> 1;
      words.fill(colours[0], 0, top * width);
      words.fill(colours[0], (top + frameHeight) * width);
      for (let row = 0; row < frameHeight; ++row) {
        const at = row * frameWidth, to = (top + row) * width;
        for (let column = 0; column < frameWidth; ++column) words[to + column] = colours[numbers[at + column] & 15];
      }
      this.context.putImageData(this.image, 0, 0);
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
