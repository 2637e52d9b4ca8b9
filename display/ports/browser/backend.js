// The page's side of the browser back end (display/ports/browser/browser.cpp):
// the canvas, the key events typed into it, the tone and the request to stop.
// Bundled into the module's script; the page hands over its canvas with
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

    attach(canvas) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d', {alpha: false});
      this.image = this.context.createImageData(width, height);
      this.words = new Uint32Array(this.image.data.buffer);
      canvas.addEventListener('keydown', (event) => this.keydown(event));
    },

    keydown(event) {
      if (taken.test(event.code) || (event.key.length === 1 && !event.ctrlKey && !event.metaKey)) {
        event.preventDefault();
      }
      this.events.push({
        code: event.code,
        key: event.key,
        numLock: event.getModifierState('NumLock'),
        control: event.ctrlKey || event.metaKey,
      });
      if (this.onKey) this.onKey(event);
      if (this.keyWaiter) this.keyWaiter();
    },

    // A turn for the browser: a message to ourselves runs after the events
    // and the painting that are due, without the delay of a timer.
    yieldToBrowser() {
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          resolve();
        };
        channel.port2.postMessage(0);
      });
    },

    waitForKey(timeoutMs) {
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
      stringToUTF8(event.code, code, codeSize);
      stringToUTF8(event.key, key, keySize);
      return 1 | (event.numLock ? 2 : 0) | (event.control ? 4 : 0);
    },

    // The graphics screen, or the 640 x 400 text screen in the middle of
    // the canvas on black.
    present(pixels, frameWidth, frameHeight) {
      if (!this.context) return;
      const words = this.words;
      const colours = this.colours || (this.colours = palette.map(
          (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0));
      const top = (height - frameHeight) >> 1;
      words.fill(colours[0], 0, top * width);
      words.fill(colours[0], (top + frameHeight) * width);
      const from = HEAPU8;
      for (let row = 0; row < frameHeight; ++row) {
        const at = pixels + row * frameWidth, to = (top + row) * width;
        for (let column = 0; column < frameWidth; ++column) words[to + column] = colours[from[at + column] & 15];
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
      } catch (error) {
        // No sound: the pause is kept all the same.
      }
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
