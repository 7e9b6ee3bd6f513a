// The music in the page's audio thread: libopenmpt renders the module one
// render quantum at a time, looping back to its restart position as the
// program's own player does, and posts a marker whenever the position
// changes: the audio clock's frame at the start of the quantum, and the
// order, pattern, row and loop count there. The program looks the markers
// up at the frame being heard (src/web/BrowserSound.cpp).
import createLibopenmpt from './libopenmpt.worklet.js';

// libopenmpt's own log stays quiet, as the program keeps it.
const libopenmptReady = createLibopenmpt({ print() {}, printErr() {} });

class ZolviMusicProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.lib = null;
    this.module = 0;
    this.pending = null;
    this.port.onmessage = (event) => this.onMessage(event.data);
    libopenmptReady.then((lib) => {
      this.lib = lib;
      this.left = lib._malloc(4 * 128);
      this.right = lib._malloc(4 * 128);
      this.key = lib._malloc(8);
      lib.HEAPU8.set([100, 105, 116, 104, 101, 114, 0], this.key); // "dither"
      if (this.pending) this.start(this.pending);
      this.pending = null;
    });
  }

  onMessage(message) {
    if (message.cmd === 'play') {
      if (this.lib) this.start(message);
      else this.pending = message;
    } else if (message.cmd === 'stop') {
      this.pending = null;
      this.release();
    }
  }

  start({ bytes, order, loop, generation }) {
    this.release();
    const lib = this.lib;
    const data = new Uint8Array(bytes);
    const pointer = lib._malloc(data.length);
    if (!pointer) return;
    lib.HEAPU8.set(data, pointer);
    this.module = lib._openmpt_module_create_from_memory2(pointer, data.length, 0, 0, 0, 0, 0, 0, 0);
    lib._free(pointer);
    if (!this.module) return;
    lib._openmpt_module_set_repeat_count(this.module, loop ? -1 : 0);
    lib._openmpt_module_ctl_set_integer(this.module, this.key, BigInt(0));
    lib._openmpt_module_set_position_order_row(this.module, order, 0);
    this.generation = generation;
    this.lastOrder = lib._openmpt_module_get_current_order(this.module);
    this.loops = 0;
    this.last = null;
  }

  release() {
    if (this.module) this.lib._openmpt_module_destroy(this.module);
    this.module = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    if (!this.module || out.length < 2) return true;
    const lib = this.lib;
    const m = this.module;
    const order = lib._openmpt_module_get_current_order(m);
    const pattern = lib._openmpt_module_get_current_pattern(m);
    const row = lib._openmpt_module_get_current_row(m);
    const last = this.last;
    if (!last || last[1] !== order || last[2] !== pattern || last[3] !== row || last[4] !== this.loops) {
      this.last = [currentFrame, order, pattern, row, this.loops];
      this.port.postMessage({ cmd: 'marker', generation: this.generation, marker: this.last });
    }
    const frames = out[0].length;
    const got = lib._openmpt_module_read_float_stereo(m, sampleRate, frames, this.left, this.right);
    if (got > 0) {
      out[0].set(lib.HEAPF32.subarray(this.left >> 2, (this.left >> 2) + got));
      out[1].set(lib.HEAPF32.subarray(this.right >> 2, (this.right >> 2) + got));
    }
    // The order only goes back when the song wraps to its restart position.
    const now = lib._openmpt_module_get_current_order(m);
    if (now < this.lastOrder) ++this.loops;
    this.lastOrder = now;
    return true;
  }
}

registerProcessor('zolvi-music', ZolviMusicProcessor);
