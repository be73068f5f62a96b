// The game's sound on the browser's audio thread: it plays the buffers the page fills from the game's mixer
// and asks for the next one while two are still to play, so a frame that holds the page's thread a little
// longer is not heard. Run dry, it plays silence.
'use strict';
const BUFFER = 1024;

class GameSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.buffers = [];
    this.at = 0;        // in the first buffer
    this.queued = 0;    // frames to play
    this.asked = 0;     // frames asked for and not yet come
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.buffers = [];
        this.at = this.queued = 0;
        return;
      }
      this.asked = Math.max(0, this.asked - e.data.length);
      this.buffers.push(e.data);
      this.queued += e.data.length;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.buffers.length) {
      const first = this.buffers[0];
      const n = Math.min(out.length - i, first.length - this.at);
      out.set(first.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === first.length) {
        this.buffers.shift();
        this.at = 0;
      }
    }
    out.fill(0, i);
    this.queued -= i;
    while (this.queued + this.asked < 2 * BUFFER) {
      this.port.postMessage(BUFFER);
      this.asked += BUFFER;
    }
    return true;
  }
}

registerProcessor('zmarlo-sound', GameSound);
