// The music in the page's audio thread: libopenmpt renders the module one
// render quantum at a time, looping back to its restart position, and
// posts where the song was at the start of every quantum (the context's
// frame number, order, pattern, row), so that the page can tell which row
// is being heard at any moment.
import createLibopenmpt from './libopenmpt.worklet.js';

// libopenmpt's own log stays quiet, as the native kit keeps it.
const libopenmptReady = createLibopenmpt({ print() {}, printErr() {} });

// Markers go to the page in small batches.
const QuantaPerPost = 4;

class ZolviMusicProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.lib = null;
    this.module = 0;
    this.markers = [];
    this.pending = null;
    this.port.onmessage = (event) => this.onMessage(event.data);
    libopenmptReady.then((lib) => {
      this.lib = lib;
      this.left = lib._malloc(4 * 128);
      this.right = lib._malloc(4 * 128);
      if (this.pending) this.start(this.pending);
      this.port.postMessage({ cmd: 'ready' });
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

  start({ bytes, order, loop }) {
    this.release();
    const lib = this.lib;
    const data = new Uint8Array(bytes);
    const pointer = lib._malloc(data.length);
    lib.HEAPU8.set(data, pointer);
    this.module = lib._openmpt_module_create_from_memory2(pointer, data.length, 0, 0, 0, 0, 0, 0, 0);
    lib._free(pointer);
    if (!this.module) {
      this.port.postMessage({ cmd: 'error' });
      return;
    }
    lib._openmpt_module_set_repeat_count(this.module, loop ? -1 : 0);
    lib._openmpt_module_set_position_order_row(this.module, order, 0);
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
    this.markers.push(
      currentFrame,
      lib._openmpt_module_get_current_order(m),
      lib._openmpt_module_get_current_pattern(m),
      lib._openmpt_module_get_current_row(m),
    );
    const frames = out[0].length;
    const got = lib._openmpt_module_read_float_stereo(m, sampleRate, frames, this.left, this.right);
    if (got > 0) {
      out[0].set(lib.HEAPF32.subarray(this.left >> 2, (this.left >> 2) + got));
      out[1].set(lib.HEAPF32.subarray(this.right >> 2, (this.right >> 2) + got));
    }
    if (this.markers.length >= 4 * QuantaPerPost) {
      this.port.postMessage({ cmd: 'markers', markers: this.markers });
      this.markers = [];
    }
    return true;
  }
}

registerProcessor('zolvi-music', ZolviMusicProcessor);
