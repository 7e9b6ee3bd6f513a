// The page around the program: the first screen, the console panel, the
// canvas, the keys, the data (the stand-ins served beside the page, and
// the visitor's own files), and recording mode (index.html#record), which
// runs the show on its own clock with no sound and keeps a fingerprint of
// every refresh's frame.
import createZolvi from './zolvi.js';
import { ZolviMusic } from './zolvi-music.js';

const DataFiles = [
  'inzolvi.xm', 'zolvi.pm', 't1.raw', 't2.raw', 't3.raw', 'logo.raw', 'logo2.raw',
  'bbilde.raw', 'tpan.raw', 'font.raw', 'kvt.raw', 'blur1.RAW',
];
const Recording = location.hash === '#record';
// The benchmark: loading, tables and every scene's frame timed, no show.
const Benchmark = location.hash === '#bench';

const $ = (id) => document.getElementById(id);
const panel = $('panel');
const stage = $('stage');
const canvas = $('screen');
const consoleBox = $('console');
const startButton = $('start');

const standIns = new Map();
const ownFiles = new Map();
const consoleLines = [];
let running = false;
let keyPending = false;

window.zolviTimings = { pageStart: performance.now() };
window.zolviConsole = consoleLines;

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

function say(line, isError) {
  consoleLines.push(line);
  const span = document.createElement('span');
  if (isError) span.className = 'error';
  span.textContent = line + '\n';
  consoleBox.append(span);
  consoleBox.scrollTop = consoleBox.scrollHeight;
}

// The page's side of the program's display and keys (see src/web/WebLibrary.js).
function makeHost(music, hashes) {
  return {
    music,
    graphicsMode(on) {
      if (on) {
        panel.hidden = true;
        stage.hidden = false;
      } else {
        stage.hidden = true;
        panel.hidden = false;
      }
    },
    present(frame) {
      for (let i = 0; i < 64000; ++i) picturePixels[i] = WideColours[frame[i]];
      frameWaiting = true;
      if (window.zolviTimings.firstFrame === undefined) {
        window.zolviTimings.firstFrame = performance.now();
      }
    },
    keyPending() {
      return keyPending;
    },
    frameHash(hex) {
      hashes.push(hex);
    },
    // The loading phase is over: how long it took, the program's memory.
    loaded(ms, memoryBytes) {
      window.zolviTimings.loadingMs = ms;
      window.zolviMemory = { ...window.zolviMemory, program: memoryBytes };
    },
  };
}

// Whole frames go to the screen at the monitor's own rate.
function drawLoop() {
  if (!running) return;
  if (frameWaiting) {
    context2d.putImageData(picture, 0, 0);
    frameWaiting = false;
    // What the first frame looks like on the canvas, read back, for the tests.
    if (!window.zolviFirstShown) window.zolviFirstShown = context2d.getImageData(0, 0, 320, 200).data;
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

let musicPlayer = null;
function music() {
  if (!musicPlayer) musicPlayer = ZolviMusic.create();
  return musicPlayer;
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

// One run of the show on a fresh instance of the program; its exit status.
async function runProgram(host) {
  const compiled = await program();
  const instance = await createZolvi({
    zolviHost: host,
    noInitialRun: true,
    print: (line) => say(line, false),
    printErr: (line) => say(line, true),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
      return {};
    },
  });
  for (const name of DataFiles) {
    const bytes = ownFiles.get(name) || standIns.get(name);
    if (bytes) instance.FS.writeFile(name, bytes);
  }
  try {
    if (Benchmark) return instance.ccall('zolvi_web_bench', 'number', ['number'], [200]);
    return await instance.ccall('zolvi_web_run', 'number', ['number'], [Recording ? 1 : 0],
      { async: true });
  } catch (e) {
    // The program ended the process early (EndProcess): its status.
    if (e && e.name === 'ExitStatus') return e.status;
    throw e;
  }
}

async function startShow() {
  if (running) return;
  running = true;
  keyPending = false;
  consoleBox.textContent = '';
  consoleLines.length = 0;
  window.zolviFirstShown = null;
  window.zolviTimings.firstFrame = undefined;
  // The audio context must be made in the click or key that starts the show.
  const audio = Recording || Benchmark ? null : new AudioContext();
  const hashes = [];
  let status = null;
  let failure = null;
  try {
    const player = await music();
    window.zolviMusic = player;
    window.zolviMemory = { music: player.lib.HEAPU8.length };
    await player.attach(audio);
    requestAnimationFrame(drawLoop);
    window.zolviTimings.start = performance.now();
    status = await runProgram(makeHost(player, hashes));
    player.detach();
  } catch (e) {
    failure = e;
    say('The program stopped: ' + (e && e.message ? e.message : String(e)), true);
  }
  running = false;
  stage.hidden = true;
  panel.hidden = false;
  if (audio) audio.close();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  window.zolviTimings.end = performance.now();
  window.zolviRunsEnded = (window.zolviRunsEnded || 0) + 1;
  if (status !== null) say(`(the program ended with status ${status})`, false);
  startButton.textContent = 'Play again';
  if (Benchmark) document.title = 'benchmark done';
  if (Recording) {
    window.zolviRecord = { frames: hashes.length, hashes, status, failed: failure !== null,
      console: consoleLines.slice() };
    document.title = `recorded ${hashes.length} frames`;
  }
}

// Keys and clicks: on the first screen they start the show, during the
// show they end it (the key stays pending, as the program expects).
window.addEventListener('keydown', (event) => {
  if (running) {
    keyPending = true;
    event.preventDefault();
    return;
  }
  if (event.target instanceof HTMLInputElement || event.target instanceof HTMLButtonElement) return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();
  startShow();
});
stage.addEventListener('pointerdown', (event) => {
  if (event.target === $('fullscreen')) return;
  keyPending = true;
});
startButton.addEventListener('click', () => startShow());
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
  for (const file of files) {
    if (!DataFiles.includes(file.name)) {
      notes.push(`${file.name} is not one of the show's files (${DataFiles.join(', ')}); left out`);
      continue;
    }
    ownFiles.set(file.name, new Uint8Array(await file.arrayBuffer()));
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
  if (!running) takeFiles(event.dataTransfer.files);
});

// For the tests: files handed in as if chosen.
window.zolviChooseFiles = (entries) => {
  for (const [name, bytes] of Object.entries(entries)) ownFiles.set(name, new Uint8Array(bytes));
  showChosen([]);
};

await fetchStandIns();
window.zolviTimings.dataReady = performance.now();
program();
music();
if (Recording || Benchmark) startShow();
