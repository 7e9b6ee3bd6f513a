// The page's music player for the program's sound kit. libopenmpt runs on
// the main thread to check a module when the program loads it and, in a
// recording, to step the song one refresh at a time with no sound; live,
// the song plays in an audio worklet (zolvi-music.worklet.js) and the
// position heard is found from the worklet's markers at the audio clock's
// time, less the output's latency.
import createLibopenmpt from './libopenmpt.worklet.js';

// The kit's error codes the loader can give (the program prints their text).
const KitOk = 0;
const KitErrOutOfMemory = 2;
const KitErrInvalidModule = 15;

// libopenmpt's error code for a failed allocation.
const OpenmptErrorOutOfMemory = 3;

// Frames per chunk in a recording, as the native kit renders.
const ChunkFrames = 128;

// Markers kept: about three seconds of render quanta.
const MarkerLimit = 4 * 1024;

export class ZolviMusic {
  static async create() {
    // libopenmpt's own log stays quiet, as the native kit keeps it.
    return new ZolviMusic(await createLibopenmpt({ print() {}, printErr() {} }));
  }

  constructor(lib) {
    this.lib = lib;
    this.bytes = null;
    this.module = 0;
    this.playing = false;
    this.live = null; // { context, node }
    this.markers = [];
    this.startOrder = 0;
    this.buffer = lib._malloc(4 * ChunkFrames);
  }

  // An AudioContext to play in (made in a user gesture); null records.
  async attach(context) {
    if (!context) return;
    await context.audioWorklet.addModule(new URL('./zolvi-music.worklet.js', import.meta.url));
    const node = new AudioWorkletNode(context, 'zolvi-music', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
    });
    node.port.onmessage = (event) => {
      if (event.data.cmd === 'markers') this.addMarkers(event.data.markers);
    };
    node.connect(context.destination);
    this.live = { context, node };
  }

  detach() {
    if (!this.live) return;
    this.live.node.port.postMessage({ cmd: 'stop' });
    this.live.node.disconnect();
    this.live = null;
  }

  withString(text, use) {
    const lib = this.lib;
    const stack = lib.stackSave();
    const bytes = new TextEncoder().encode(text + '\0');
    const pointer = lib.stackAlloc(bytes.length);
    lib.HEAPU8.set(bytes, pointer);
    try {
      return use(pointer);
    } finally {
      lib.stackRestore(stack);
    }
  }

  moduleType(module) {
    const lib = this.lib;
    const pointer = this.withString('type', (key) => lib._openmpt_module_get_metadata(module, key));
    const type = lib.UTF8ToString(pointer);
    lib._openmpt_free_string(pointer);
    return type;
  }

  release() {
    if (this.module) this.lib._openmpt_module_destroy(this.module);
    this.module = 0;
    this.playing = false;
  }

  // The program's KitLoadModule: only XM modules are accepted.
  load(bytes) {
    const lib = this.lib;
    this.release();
    const pointer = lib._malloc(bytes.length);
    const errorPointer = lib._malloc(4);
    if (!pointer || !errorPointer) return { error: KitErrOutOfMemory, orders: 0 };
    lib.HEAPU8.set(bytes, pointer);
    lib.HEAP32[errorPointer >> 2] = 0;
    const module = lib._openmpt_module_create_from_memory2(
      pointer, bytes.length, 0, 0, 0, 0, errorPointer, 0, 0);
    const error = lib.HEAP32[errorPointer >> 2];
    lib._free(pointer);
    lib._free(errorPointer);
    if (!module) {
      return { error: error === OpenmptErrorOutOfMemory ? KitErrOutOfMemory : KitErrInvalidModule, orders: 0 };
    }
    if (this.moduleType(module) !== 'xm') {
      lib._openmpt_module_destroy(module);
      return { error: KitErrInvalidModule, orders: 0 };
    }
    lib._openmpt_module_set_repeat_count(module, -1);
    this.withString('dither', (key) => lib._openmpt_module_ctl_set_integer(module, key, 0n));
    this.module = module;
    this.bytes = bytes.slice();
    return { error: KitOk, orders: lib._openmpt_module_get_num_orders(module) };
  }

  play(order, loop, virtualTime) {
    const lib = this.lib;
    this.startOrder = order;
    this.markers = [];
    this.playing = true;
    if (virtualTime || !this.live) {
      lib._openmpt_module_set_repeat_count(this.module, loop ? -1 : 0);
      lib._openmpt_module_set_position_order_row(this.module, order, 0);
      return;
    }
    this.live.node.port.postMessage({ cmd: 'play', bytes: this.bytes.buffer, order, loop });
  }

  stop() {
    this.playing = false;
    this.markers = [];
    if (this.live) this.live.node.port.postMessage({ cmd: 'stop' });
  }

  // Renders `frames` frames in chunks, as the native kit does in a recording.
  render(frames) {
    if (!this.playing || !this.module) return;
    for (let done = 0; done < frames; done += ChunkFrames) {
      const n = Math.min(ChunkFrames, frames - done);
      this.lib._openmpt_module_read_interleaved_stereo(this.module, 48000, n, this.buffer);
    }
  }

  addMarkers(list) {
    for (let i = 0; i < list.length; i += 4) {
      this.markers.push({ frame: list[i], order: list[i + 1], pattern: list[i + 2], row: list[i + 3] });
    }
    if (this.markers.length > MarkerLimit) this.markers.splice(0, this.markers.length - MarkerLimit);
  }

  // The frame of the context's timeline that is reaching the ears now.
  heardFrame() {
    const context = this.live.context;
    const latency = (context.outputLatency || 0) + (context.baseLatency || 0);
    return (context.currentTime - latency) * context.sampleRate;
  }

  status() {
    if (!this.playing) return null;
    if (!this.live) {
      const lib = this.lib;
      const m = this.module;
      return {
        order: lib._openmpt_module_get_current_order(m),
        pattern: lib._openmpt_module_get_current_pattern(m),
        row: lib._openmpt_module_get_current_row(m),
      };
    }
    const heard = this.heardFrame();
    let found = null;
    for (let i = this.markers.length - 1; i >= 0; --i) {
      if (this.markers[i].frame <= heard) {
        found = this.markers[i];
        break;
      }
    }
    // Nothing heard yet: the song is about to start where it was set.
    return found || { order: this.startOrder, pattern: 0, row: 0 };
  }
}
