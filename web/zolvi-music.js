// The page's sound for the program (src/web/BrowserSound.cpp): the music
// plays in an audio worklet (zolvi-music.worklet.js), which posts where the
// song is whenever that changes; the program asks for those markers and
// for the frame of the audio clock that reaches the listener now (the
// context's time less its output latency). Also the page's own libopenmpt
// on the main thread, which the program's module player uses to check and,
// in a recording, to render the module (WebLibrary.js).
import createLibopenmpt from './libopenmpt.worklet.js';

// libopenmpt's own log stays quiet, as the program keeps it.
export function loadLibopenmpt() {
  return createLibopenmpt({ print() {}, printErr() {} });
}

// Markers kept for the program between two of its questions; it asks at
// every refresh, and a marker comes at most every render quantum.
const MarkerLimit = 4096;

export class ZolviAudio {
  // An audio context to play in (made in a user gesture).
  static async create(context) {
    await context.audioWorklet.addModule(new URL('./zolvi-music.worklet.js', import.meta.url));
    const node = new AudioWorkletNode(context, 'zolvi-music', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
    });
    node.connect(context.destination);
    return new ZolviAudio(context, node);
  }

  constructor(context, node) {
    this.context = context;
    this.node = node;
    this.generation = 0;
    this.markers = [];
    node.port.onmessage = (event) => {
      const m = event.data;
      if (m.cmd !== 'marker' || m.generation !== this.generation) return;
      this.markers.push(m.marker);
      if (this.markers.length > MarkerLimit) this.markers.splice(0, this.markers.length - MarkerLimit);
    };
  }

  ready() {
    return this.context.state !== 'closed';
  }

  play(bytes, order, loop) {
    this.generation += 1;
    this.markers = [];
    this.node.port.postMessage({ cmd: 'play', bytes: bytes.buffer, order, loop, generation: this.generation },
      [bytes.buffer]);
  }

  stop() {
    this.generation += 1;
    this.markers = [];
    this.node.port.postMessage({ cmd: 'stop' });
  }

  // The frame of the context's timeline that is reaching the ears now.
  heardFrame() {
    const c = this.context;
    const latency = (c.outputLatency || 0) + (c.baseLatency || 0);
    return Math.max(0, (c.currentTime - latency) * c.sampleRate);
  }

  // Up to `max` markers, oldest first, five numbers each.
  takeMarkers(max) {
    const taken = this.markers.splice(0, max);
    return Float64Array.from(taken.flat());
  }

  close() {
    this.stop();
    this.node.disconnect();
    return this.context.close();
  }
}

// No audio on this page: the program plays the music quietly on its clock.
export const NoAudio = {
  ready: () => false,
  play() {},
  stop() {},
  heardFrame: () => 0,
  takeMarkers: () => new Float64Array(0),
  close: async () => {},
};
