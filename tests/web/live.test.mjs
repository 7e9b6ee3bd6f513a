// The page played as a visitor plays it, in headless chromium: the show
// starts on a click, the first frame of scene 1 reaches the canvas, the
// music plays in the audio worklet and the cue flags follow its clock, a
// key ends the show and the end panel shows the program's transcript; a
// bad file chosen by the visitor gives the native program's own error, and
// the page stays usable.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BuildDir, openPage, startBrowser, startServer } from './harness.mjs';
import { nativeRecording } from './native.mjs';

let server;
let chromium;
let native;

before(async () => {
  server = await startServer();
  chromium = await startBrowser();
  native = nativeRecording(path.join(BuildDir, 'data'));
});

after(async () => {
  if (chromium) await chromium.stop();
  if (server) server.stop();
});

async function openReady(hash = '') {
  const opened = await openPage(chromium.browser, server.url + 'index.html' + hash);
  await opened.page.waitForFunction(() => window.zolviTimings && window.zolviTimings.dataReady, { timeout: 30000 });
  return opened;
}

// Starts a run and waits for the end panel; the run's transcript.
async function endedRun(page, start) {
  const before = await page.evaluate(() => window.zolviRunsEnded || 0);
  await start();
  await page.waitForFunction((n) => (window.zolviRunsEnded || 0) > n &&
    !document.getElementById('panel').hidden && document.getElementById('stage').hidden &&
    /Play again/.test(document.getElementById('start').textContent), { timeout: 60000 }, before);
  return page.evaluate(() => ({ out: window.zolviTranscript.out.slice(), err: window.zolviTranscript.err.slice() }));
}

// The run ended as the native program's whole run does: start-up, loading
// and the lines around the show, status 1, nothing on standard error, and
// no error on the page.
async function expectTheNativeEnd(ended, problems) {
  const transcript = await ended;
  assert.deepEqual(transcript.out, [...native.out, '(the program ended with status 1)']);
  assert.deepEqual(transcript.err, []);
  assert.deepEqual(problems, []);
}

// RGBA bytes read back from the canvas, turned into the frame's 5:6:5 words.
function canvasFingerprint(rgba) {
  const words = Buffer.alloc(128000);
  for (let i = 0; i < 64000; ++i) {
    const p = ((rgba[4 * i] >> 3) << 11) | ((rgba[4 * i + 1] >> 2) << 5) | (rgba[4 * i + 2] >> 3);
    words[2 * i] = p & 255;
    words[2 * i + 1] = p >> 8;
  }
  return crypto.createHash('sha256').update(words).digest('hex');
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('the show plays live: first frame, cues on the audio clock, a key ends it', { timeout: 120000 }, async () => {
  assert.equal(native.status, 1, native.err.join('\n'));
  const { page, problems } = await openReady();
  const ended = endedRun(page, () => page.click('#start'));

  // The first frame of scene 1, as the native recording has it at refresh
  // 1 (refresh 0 shows the cleared screen).
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  const shown = await page.evaluate(() => Array.from(window.zolviFirstShown));
  assert.equal(canvasFingerprint(shown), native.hashes[1], 'the first frame on the canvas');

  // The cue flags come from the position heard on the audio clock: they
  // move on while it runs, and hold while it is suspended.
  const sample = () => page.evaluate(() => ({
    time: window.zolviAudio.context.currentTime,
    cues: window.zolviCues(),
  }));
  const place = (s) => s.cues.order * 256 + s.cues.row;
  const samples = [await sample()];
  for (let i = 0; i < 6; ++i) {
    await sleep(500);
    samples.push(await sample());
  }
  const [a, b, c] = [samples[0], samples[3], samples[6]];
  assert.ok(b.time > a.time + 1 && c.time > b.time + 1, 'the audio clock runs');
  assert.ok(place(b) > place(a) && place(c) > place(b), `the cues move on (${JSON.stringify(samples)})`);

  // (The cues of the refreshes just before the clock stopped, and markers
  // already on their way, settle first.)
  await page.evaluate(() => window.zolviAudio.context.suspend());
  await sleep(300);
  const held = await sample();
  await sleep(1200);
  const still = await sample();
  assert.equal(still.time, held.time, 'the audio clock is suspended');
  assert.deepEqual(still.cues, held.cues, 'the cues hold while the audio clock does');
  await page.evaluate(() => window.zolviAudio.context.resume());
  await sleep(1200);
  const resumed = await sample();
  assert.ok(place(resumed) > place(still), 'the cues move on with the clock again');

  // The flags follow the place heard: the title comes in at order 2.
  assert.equal(resumed.cues.flags.TitleIn, resumed.cues.order >= 2 ? 1 : 0, JSON.stringify(resumed));
  await page.waitForFunction(() => window.zolviCues().order >= 2, { timeout: 20000, polling: 50 });
  const title = await sample();
  assert.equal(title.cues.flags.TitleIn, 1, JSON.stringify(title));
  assert.equal(title.cues.flags.TitleFull, 0, JSON.stringify(title));

  await page.keyboard.press('x');
  await expectTheNativeEnd(ended, problems);
  await page.close();
});

// Without sound (index.html#nosound) the kit's player renders the music on
// the page's clock, through the page's libopenmpt, and the cues follow it.
test('without sound the music still steers the show', { timeout: 60000 }, async () => {
  const { page, problems } = await openReady('#nosound');
  const ended = endedRun(page, () => page.click('#start'));
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  const shown = await page.evaluate(() => Array.from(window.zolviFirstShown));
  assert.equal(canvasFingerprint(shown), native.hashes[1], 'the first frame on the canvas');
  const first = await page.evaluate(() => window.zolviCues());
  await sleep(1500);
  const later = await page.evaluate(() => window.zolviCues());
  assert.equal(await page.evaluate(() => window.zolviAudio), null, 'no audio on the page');
  const rows = (later.order - first.order) * 128 + later.row - first.row;
  assert.ok(rows > 20, `the music moves on in real time (${JSON.stringify([first, later])})`);
  await page.keyboard.press('x');
  await expectTheNativeEnd(ended, problems);
  await page.close();
});

// One press, one action: keys that move about the page start nothing, and
// a key held down starts one show, and at the end ends it once, its repeats
// starting nothing more.
test('a held key starts or ends one show; page keys start none', { timeout: 60000 }, async () => {
  const { page, problems } = await openReady('#nosound');
  const showing = () => page.evaluate(() => !document.getElementById('stage').hidden);
  const runs = () => page.evaluate(() => window.zolviRunsEnded || 0);
  for (const key of ['Tab', 'ArrowDown', 'PageDown', 'Escape', 'Shift']) await page.keyboard.press(key);
  await sleep(300);
  assert.equal(await showing(), false, 'a page key started the show');
  // Tab has put the focus on a control, where a key is the control's.
  await page.evaluate(() => document.activeElement.blur());

  await page.keyboard.down('x');
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  await page.keyboard.down('x');  // held: repeats
  await page.keyboard.down('x');
  await page.keyboard.up('x');
  await sleep(300);
  assert.equal(await showing(), true, 'a repeat ended the show');

  const before = await runs();
  await page.keyboard.down('y');
  await page.waitForFunction((n) => (window.zolviRunsEnded || 0) > n, { timeout: 30000 }, before);
  await page.keyboard.down('y');  // still held after the end
  await page.keyboard.up('y');
  await sleep(500);
  assert.equal(await showing(), false, 'a repeat started another show');
  assert.equal(await runs(), before + 1);
  assert.deepEqual(problems, []);
  await page.close();
});

// Bad files: the page's console says what the native program says on the
// same data, and the next run with the stand-ins plays.
test('a damaged or wrong file gives the native program\'s error; the page stays usable', { timeout: 180000 }, async () => {
  const standIns = path.join(BuildDir, 'data');
  const pack = fs.readFileSync(path.join(standIns, 'zolvi.pm'));
  const picture = fs.readFileSync(path.join(standIns, 't1.raw'));
  const cases = [
    { name: 'a truncated pack', files: { 'zolvi.pm': pack.subarray(0, pack.length >> 1) } },
    { name: 'a picture as the music', files: { 'inzolvi.xm': picture } },
    { name: 'an empty music file', files: { 'inzolvi.xm': Buffer.alloc(0) } },
  ];
  const { page, problems } = await openReady();
  for (const c of cases) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvi-bad-'));
    try {
      for (const f of fs.readdirSync(standIns)) fs.copyFileSync(path.join(standIns, f), path.join(dir, f));
      for (const [name, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(dir, name), bytes);
      const expected = nativeRecording(dir);
      assert.notEqual(expected.status, 1, `${c.name}: the native program fails`);

      await page.evaluate((files) => {
        const entries = {};
        for (const [name, bytes] of Object.entries(files)) entries[name] = new Uint8Array(bytes);
        window.zolviChooseFiles(entries);
      }, Object.fromEntries(Object.entries(c.files).map(([n, b]) => [n, Array.from(b)])));
      const transcript = await endedRun(page, () => page.click('#start'));
      assert.deepEqual(transcript.out, [...expected.out, `(the program ended with status ${expected.status})`], c.name);
      assert.deepEqual(transcript.err, expected.err.map((l) => l.replaceAll(dir, '/data')), c.name);
      await page.click('#clear-files');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  // Usable afterwards: the stand-ins play again.
  const again = endedRun(page, () => page.click('#start'));
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  await page.keyboard.press('x');
  const transcript = await again;
  assert.equal(transcript.out[transcript.out.length - 1], '(the program ended with status 1)');
  assert.deepEqual(problems, []);
  await page.close();
});
