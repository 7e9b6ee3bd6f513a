// The page played as a visitor plays it, in headless chromium: the show
// starts on a click, the first frame reaches the canvas, the music plays in
// the audio worklet and its rows follow the audio clock, a key ends the
// show and the end panel shows the transcript; a bad file chosen by the
// visitor gives the native program's own error, and the page stays usable.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BuildDir, openPage, startBrowser, startServer } from './harness.mjs';
import { nativeConsole } from './native.mjs';

let server;
let chromium;

before(async () => {
  server = await startServer();
  chromium = await startBrowser();
});

after(async () => {
  if (chromium) await chromium.stop();
  if (server) server.stop();
});

async function openReady(suffix = '') {
  const opened = await openPage(chromium.browser, server.url + 'index.html' + suffix);
  await opened.page.waitForFunction(() => window.zolviTimings && window.zolviTimings.dataReady, { timeout: 30000 });
  return opened;
}

// Starts a run and waits for the end panel; the run's console lines.
async function endedRun(page, start) {
  const before = await page.evaluate(() => window.zolviRunsEnded || 0);
  await start();
  await page.waitForFunction((n) => (window.zolviRunsEnded || 0) > n &&
    !document.getElementById('panel').hidden && document.getElementById('stage').hidden &&
    /Play again/.test(document.getElementById('start').textContent), { timeout: 60000 }, before);
  return page.evaluate(() => window.zolviConsole.slice());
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

test('the show plays live: first frame, music rows, a key ends it', { timeout: 120000 }, async () => {
  // The first frame of scene 1 as a recording fingerprints it (refresh 1:
  // refresh 0 ends before anything is presented).
  const record = await openReady('#record');
  await record.page.waitForFunction(() => window.zolviRecord, { timeout: 300000, polling: 250 });
  const expectedFirst = await record.page.evaluate(() => window.zolviRecord.hashes[1]);
  await record.page.close();

  const { page, problems } = await openReady();
  const ended = endedRun(page, () => page.click('#start'));
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  const shown = await page.evaluate(() => Array.from(window.zolviFirstShown));
  assert.equal(canvasFingerprint(shown), expectedFirst, 'the first frame on the canvas');

  // The rows heard follow the audio clock: as the clock runs on, the song
  // moves on.
  const sample = () => page.evaluate(() => {
    const s = window.zolviMusic.status();
    return { time: window.zolviMusic.live.context.currentTime, order: s.order, row: s.row };
  });
  const a = await sample();
  await new Promise((r) => setTimeout(r, 1500));
  const b = await sample();
  await new Promise((r) => setTimeout(r, 1500));
  const c = await sample();
  assert.ok(b.time > a.time + 1 && c.time > b.time + 1, 'the audio clock runs');
  assert.ok(b.order * 256 + b.row > a.order * 256 + a.row, `the song moves on (${JSON.stringify([a, b])})`);
  assert.ok(c.order * 256 + c.row > b.order * 256 + b.row, `the song moves on (${JSON.stringify([b, c])})`);

  await page.keyboard.press('x');
  const lines = await ended;
  assert.equal(lines[0], 'Initializing MIDAS Sound System');
  assert.deepEqual(lines.slice(-10), ['a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'e',
    '(the program ended with status 1)']);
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
      const native = nativeConsole(dir);
      assert.notEqual(native.status, 1, `${c.name}: the native program fails`);

      await page.evaluate((files) => {
        const entries = {};
        for (const [name, bytes] of Object.entries(files)) entries[name] = new Uint8Array(bytes);
        window.zolviChooseFiles(entries);
      }, Object.fromEntries(Object.entries(c.files).map(([n, b]) => [n, Array.from(b)])));
      const lines = await endedRun(page, () => page.click('#start'));
      assert.deepEqual(lines, [...native.lines, `(the program ended with status ${native.status})`], c.name);
      await page.click('#clear-files');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  // Usable afterwards: the stand-ins play again.
  const again = endedRun(page, () => page.click('#start'));
  await page.waitForFunction(() => window.zolviFirstShown, { timeout: 30000 });
  await page.keyboard.press('x');
  const lines = await again;
  assert.equal(lines[lines.length - 1], '(the program ended with status 1)');
  assert.deepEqual(problems, []);
  await page.close();
});
