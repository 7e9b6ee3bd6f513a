// The page around the program: the first screen, the console panel, the
// canvas, the keys, the data (the stand-ins served beside the page, and the
// visitor's own files), and the program's runs. Each run is a fresh
// instance of the program, whose main routine gets a command line as on
// the desktop: live, `zolvi --data /data` (index.html#nosound adds
// `--nosound`); in recording mode
// (index.html#record), `--capture /dev/null --frame-hashes FILE` as well,
// which runs the show on its own clock with no sound and keeps the
// fingerprint of every refresh's frame.
import createZolvi from './zolvi.js';
import { loadLibopenmpt, NoAudio, ZolviAudio } from './zolvi-music.js';

const DataFiles = [
  'inzolvi.xm', 'zolvi.pm', 't1.raw', 't2.raw', 't3.raw', 'logo.raw', 'logo2.raw',
  'bbilde.raw', 'tpan.raw', 'font.raw', 'kvt.raw', 'blur1.RAW',
];
const Recording = location.hash === '#record';
// The benchmark: loading, tables and every scene's frame timed, no show.
const Benchmark = location.hash === '#bench';
// The show without sound (--nosound): the music still steers it, on the
// page's clock.
const Silent = location.hash === '#nosound';
const HashFile = '/frame-hashes.txt';

// The names of the cue flags, in the order of src/web/WebCues.cpp.
const CueNames = [
  'TitleIn', 'TitlePulse', 'TitleHold', 'TitleFull', 'SpriteFade', 'Credits', 'SpriteEnter',
  'SpriteDim1', 'SpriteDim2', 'SpriteDim3', 'SpriteLeave', 'BoyLeave', 'ScrollerEnd', 'BlurEnd',
  'RingsEnd', 'MorphEnd',
];

const $ = (id) => document.getElementById(id);
const panel = $('panel');
const stage = $('stage');
const canvas = $('screen');
const consoleBox = $('console');
const startButton = $('start');

const standIns = new Map();
const ownFiles = new Map();
// The run's transcript: every line, and each stream apart.
const transcript = { lines: [], out: [], err: [] };
let running = false;
let keyPending = false;
// The show starts only once the stand-ins are in and no chosen file is
// still being read: before that it would miss them.
let dataReady = false;
let filesBeingRead = 0;
let busy = false;  // from a start until the run's end is tidied away

window.zolviTimings = { pageStart: performance.now() };
window.zolviConsole = transcript.lines;
window.zolviTranscript = transcript;
window.zolviCues = () => null;

// 5:6:5 to the canvas's bytes (red, green, blue, alpha), each channel
// widened by repeating its top bits, as the desktop window shows it.
const WideColours = (() => {
  const table = new Uint32Array(65536);
  for (let p = 0; p < 65536; ++p) {
    const r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    const r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
    table[p] = (0xFF000000 | (b << 16) | (g << 8) | r) >>> 0;
  }
  return table;
})();

const context2d = canvas.getContext('2d', { alpha: false });
const picture = context2d.createImageData(320, 200);
const picturePixels = new Uint32Array(picture.data.buffer);
let frameWaiting = false;
let framesPresented = 0;

function say(line, isError) {
  transcript.lines.push(line);
  (isError ? transcript.err : transcript.out).push(line);
  const span = document.createElement('span');
  if (isError) span.className = 'error';
  span.textContent = line + '\n';
  consoleBox.append(span);
  consoleBox.scrollTop = consoleBox.scrollHeight;
}

// The monitor's refresh rate, from the animation frames' intervals (for
// --refresh display); 0 until enough have been seen.
const frameIntervals = [];
let lastFrameTime = 0;
function monitorRate() {
  if (frameIntervals.length < 20) return 0;
  const sorted = frameIntervals.slice().sort((a, b) => a - b);
  const median = sorted[sorted.length >> 1];
  return median > 0 ? Math.round(1000000 / median) : 0;
}

// The page's side of the program's display and keys (src/web/WebLibrary.js).
function makeHost(openmpt, audio) {
  return {
    openmpt,
    audio,
    screen(open) {
      panel.hidden = open;
      stage.hidden = !open;
    },
    present(frame) {
      for (let i = 0; i < 64000; ++i) picturePixels[i] = WideColours[frame[i]];
      frameWaiting = true;
      framesPresented += 1;
      // The first frame of the show (after the cleared screen) goes to the
      // canvas at once, and is read back from it for the tests.
      if (framesPresented === 2 && !Recording) {
        context2d.putImageData(picture, 0, 0);
        frameWaiting = false;
        window.zolviFirstShown = context2d.getImageData(0, 0, 320, 200).data;
        window.zolviTimings.firstFrame = performance.now();
      }
    },
    keyPending() {
      return keyPending;
    },
    monitorRate,
  };
}

// Whole frames go to the screen at the monitor's own rate.
function drawLoop(time) {
  if (lastFrameTime > 0) {
    frameIntervals.push(time - lastFrameTime);
    if (frameIntervals.length > 60) frameIntervals.shift();
  }
  lastFrameTime = time;
  if (!running) return;
  if (frameWaiting) {
    context2d.putImageData(picture, 0, 0);
    frameWaiting = false;
  }
  requestAnimationFrame(drawLoop);
}

let compiledProgram = null;
function program() {
  if (!compiledProgram) {
    compiledProgram = fetch(new URL('zolvi.wasm', import.meta.url))
      .then((response) => {
        if (!response.ok) throw new Error('zolvi.wasm: ' + response.status);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
  }
  return compiledProgram;
}

let libopenmpt = null;
function openmpt() {
  if (!libopenmpt) libopenmpt = loadLibopenmpt();
  return libopenmpt;
}

async function fetchStandIns() {
  await Promise.all(DataFiles.map(async (name) => {
    try {
      const response = await fetch(new URL('data/' + name, import.meta.url));
      if (response.ok) standIns.set(name, new Uint8Array(await response.arrayBuffer()));
    } catch {
      // A stand-in that cannot be fetched is missing, as a missing file is
      // to the program: it says so itself.
    }
  }));
}

// The command line as main gets it, in the instance's memory.
function argvFor(instance, args) {
  const words = ['zolvi', ...args];
  const argv = instance._malloc(4 * (words.length + 1));
  words.forEach((word, i) => {
    const size = instance.lengthBytesUTF8(word) + 1;
    const pointer = instance._malloc(size);
    instance.stringToUTF8(word, pointer, size);
    instance.HEAPU32[(argv >> 2) + i] = pointer;
  });
  instance.HEAPU32[(argv >> 2) + words.length] = 0;
  return { argc: words.length, argv };
}

// One run of the program on a fresh instance; its exit status.
async function runProgram(host, args) {
  const compiled = await program();
  let exited = null;
  const ended = new Promise((resolve) => { exited = resolve; });
  const instance = await createZolvi({
    zolviHost: host,
    noInitialRun: true,
    print: (line) => say(line, false),
    printErr: (line) => say(line, true),
    // No console to read keys from: the end of input at once.
    stdin: () => null,
    // exit() (the program ending early): its status.
    quit: (status, toThrow) => {
      exited(status);
      throw toThrow;
    },
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
      return {};
    },
  });
  // The program's memory as it grows (the page's benchmark reads it).
  Object.defineProperty(window.zolviMemory, 'program', {
    get: () => instance.HEAPU8.length, enumerable: true, configurable: true,
  });
  instance.FS.mkdir('/data');
  for (const name of DataFiles) {
    const bytes = ownFiles.get(name) || standIns.get(name);
    if (bytes) instance.FS.writeFile('/data/' + name, bytes);
  }
  window.zolviCues = () => {
    const bits = instance._zolvi_web_cue_flags();
    const flags = {};
    CueNames.forEach((name, i) => { flags[name] = (bits >>> i) & 1; });
    return { order: instance._zolvi_web_cue_order(), row: instance._zolvi_web_cue_row(), bits, flags };
  };
  try {
    if (Benchmark) {
      instance.FS.chdir('/data');
      return { status: instance.ccall('zolvi_web_bench', 'number', ['number'], [200]), instance };
    }
    const { argc, argv } = argvFor(instance, args);
    const returned = instance.ccall('main', 'number', ['number', 'number'], [argc, argv], { async: true });
    const status = await Promise.race([Promise.resolve(returned), ended]);
    instance._fflush(0);
    return { status, instance };
  } catch (e) {
    // The program ended the process early (exit) before it first slept.
    if (e && e.name === 'ExitStatus') return { status: e.status, instance };
    throw e;
  } finally {
    const cues = window.zolviCues();
    window.zolviCues = () => cues;
  }
}

function recordedHashes(instance) {
  try {
    const text = instance.FS.readFile(HashFile, { encoding: 'utf8' });
    return text.split('\n').filter((line) => line.length > 0);
  } catch {
    return [];
  }
}

function canStart() {
  return !busy && dataReady && filesBeingRead === 0;
}

function showStartable() {
  startButton.disabled = !canStart();
}

async function startShow() {
  if (!canStart()) return;
  busy = true;
  showStartable();
  running = true;
  keyPending = false;
  consoleBox.textContent = '';
  for (const list of Object.values(transcript)) list.length = 0;
  window.zolviFirstShown = null;
  window.zolviTimings.firstFrame = undefined;
  framesPresented = 0;
  // The audio context must be made in the click or key that starts the show.
  let context = null;
  if (!Recording && !Benchmark && !Silent) {
    try {
      context = new AudioContext();
    } catch {
      context = null;
    }
  }
  let audio = NoAudio;
  let status = null;
  let failure = null;
  let instance = null;
  try {
    const lib = await openmpt();
    window.zolviMemory = { music: lib.HEAPU8.length };
    if (context) {
      try {
        audio = await ZolviAudio.create(context);
      } catch (e) {
        say('The page has no audio: ' + (e && e.message ? e.message : String(e)), true);
      }
    }
    window.zolviAudio = audio === NoAudio ? null : audio;
    requestAnimationFrame(drawLoop);
    window.zolviTimings.start = performance.now();
    const args = ['--data', '/data'];
    if (Recording) args.push('--capture', '/dev/null', '--frame-hashes', HashFile);
    if (Silent) args.push('--nosound');
    ({ status, instance } = await runProgram(makeHost(lib, audio), args));
  } catch (e) {
    failure = e;
    say('The program stopped: ' + (e && e.message ? e.message : String(e)), true);
  }
  running = false;
  stage.hidden = true;
  panel.hidden = false;
  await audio.close();
  if (context && context.state !== 'closed') await context.close();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  window.zolviTimings.end = performance.now();
  if (status !== null) say(`(the program ended with status ${status})`, false);
  startButton.textContent = 'Play again';
  busy = false;
  showStartable();
  window.zolviRunsEnded = (window.zolviRunsEnded || 0) + 1;
  if (Benchmark) document.title = 'benchmark done';
  if (Recording) {
    const hashes = instance ? recordedHashes(instance) : [];
    window.zolviRecord = { frames: hashes.length, hashes, status, failed: failure !== null,
      console: transcript.lines.slice() };
    document.title = `recorded ${hashes.length} frames`;
  }
}

// Keys and clicks: on the first screen they start the show, during the
// show they end it (the key stays pending, as the program expects). A key
// held down starts or ends one show, not one for every repeat. The keys
// that move about the page or belong to the browser (Tab, arrows, function
// keys, shortcuts, a modifier alone) are left to it, and a recording runs
// to its end, as on the desktop.
const PageKeys = new Set(['Tab', 'Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock',
  'NumLock', 'ScrollLock', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'PageUp', 'PageDown', 'Home', 'End', 'ContextMenu', 'Insert', 'Delete']);
function browserKey(event) {
  return event.ctrlKey || event.metaKey || event.altKey || /^F\d+$/.test(event.key);
}
function onPageControl(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLButtonElement ||
    target instanceof HTMLAnchorElement || target instanceof HTMLSelectElement ||
    target instanceof HTMLTextAreaElement;
}
window.addEventListener('keydown', (event) => {
  if (event.repeat) {
    if (running && !Recording) event.preventDefault();
    return;
  }
  if (running) {
    if (Recording || browserKey(event)) return;
    keyPending = true;
    event.preventDefault();
    return;
  }
  if (browserKey(event) || PageKeys.has(event.key) || onPageControl(event.target)) return;
  event.preventDefault();
  startShow();
});
stage.addEventListener('pointerdown', (event) => {
  if (event.target === $('fullscreen') || Recording) return;
  keyPending = true;
});
// The second click of a double click that ended the show would start the
// next one at once.
startButton.addEventListener('click', (event) => {
  if (event.detail > 1) return;
  startShow();
});
$('fullscreen').addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().catch(() => {});
});
$('square').addEventListener('change', (event) => stage.classList.toggle('square', event.target.checked));

// The visitor's own files, by their names.
function showChosen(notes) {
  const list = $('chosen');
  list.textContent = '';
  for (const name of ownFiles.keys()) {
    const item = document.createElement('li');
    item.textContent = `${name} (${ownFiles.get(name).length} bytes) replaces the stand-in`;
    list.append(item);
  }
  for (const note of notes) {
    const item = document.createElement('li');
    item.className = 'error';
    item.textContent = note;
    list.append(item);
  }
}

async function takeFiles(files) {
  const notes = [];
  filesBeingRead += 1;
  showStartable();
  try {
    for (const file of files) {
      if (!DataFiles.includes(file.name)) {
        notes.push(`${file.name} is not one of the show's files (${DataFiles.join(', ')}); left out`);
        continue;
      }
      try {
        ownFiles.set(file.name, new Uint8Array(await file.arrayBuffer()));
      } catch (e) {
        notes.push(`${file.name} could not be read (${e && e.message ? e.message : String(e)}); left out`);
      }
    }
  } finally {
    filesBeingRead -= 1;
    showStartable();
  }
  showChosen(notes);
}

$('files').addEventListener('change', (event) => takeFiles(event.target.files));
$('clear-files').addEventListener('click', () => {
  ownFiles.clear();
  $('files').value = '';
  showChosen([]);
});
const dropZone = document.body;
dropZone.addEventListener('dragover', (event) => {
  event.preventDefault();
  $('own-data').classList.add('dragging');
});
dropZone.addEventListener('dragleave', () => $('own-data').classList.remove('dragging'));
dropZone.addEventListener('drop', (event) => {
  event.preventDefault();
  $('own-data').classList.remove('dragging');
  if (!busy) takeFiles(event.dataTransfer.files);
  else showChosen(['files dropped during the show are left out: drop them again after it']);
});

// For the tests: files handed in as if chosen.
window.zolviChooseFiles = (entries) => {
  for (const [name, bytes] of Object.entries(entries)) ownFiles.set(name, new Uint8Array(bytes));
  showChosen([]);
};

requestAnimationFrame(function measure(time) {
  if (lastFrameTime > 0) frameIntervals.push(time - lastFrameTime);
  lastFrameTime = time;
  if (frameIntervals.length < 30 && !running) requestAnimationFrame(measure);
});

showStartable();
await fetchStandIns();
dataReady = true;
showStartable();
window.zolviTimings.dataReady = performance.now();
program();
openmpt();
if (Recording || Benchmark) startShow();
