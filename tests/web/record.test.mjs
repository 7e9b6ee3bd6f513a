// Recording mode (index.html#record): the whole show on the program's own
// clock in headless chromium, frame for frame the same as the native
// program's recording of the same data (its --frame-hashes).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BuildDir, openPage, startBrowser, startServer } from './harness.mjs';
import { nativeRecording } from './native.mjs';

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

test('the whole show, frame for frame as the native program records it', { timeout: 600000 }, async () => {
  const native = nativeRecording(path.join(BuildDir, 'data'));
  assert.equal(native.status, 1, native.err.join('\n'));
  assert.ok(native.hashes.length > 1000, `the native recording has ${native.hashes.length} frames`);

  const { page, problems } = await openPage(chromium.browser, server.url + 'index.html#record');
  // A recording runs to its end, as on the desktop: a key or a click on the
  // way does not end it.
  await page.waitForFunction(() => window.zolviTimings && window.zolviTimings.start, { timeout: 60000, polling: 50 });
  await new Promise((r) => setTimeout(r, 1000));
  await page.keyboard.press('x');
  await page.mouse.click(100, 100);
  await page.waitForFunction(() => document.title.startsWith('recorded '), { timeout: 300000, polling: 250 });
  const record = await page.evaluate(() => window.zolviRecord);
  const timings = await page.evaluate(() => window.zolviTimings);
  const stdout = await page.evaluate(() => window.zolviTranscript.out.slice());
  await page.close();

  assert.deepEqual(problems, []);
  assert.equal(record.status, 1, record.console.join('\n'));
  assert.equal(record.failed, false);
  for (const hash of record.hashes) assert.match(hash, /^[0-9a-f]{64}$/);

  assert.equal(record.frames, native.hashes.length, 'as many refreshes as the native recording');
  const first = record.hashes.findIndex((hash, i) => hash !== native.hashes[i]);
  assert.equal(first, -1, `first different frame: refresh ${first}`);

  // The console transcript is the native program's, line for line; the
  // page adds the exit status.
  assert.deepEqual(stdout, [...native.out, '(the program ended with status 1)']);
  assert.ok(stdout.some((l) => /^Intensity-\.{32}-done$/.test(l)));
  const seconds = (timings.end - timings.start) / 1000;
  console.log(`recorded ${record.frames} frames (${(record.frames / 70).toFixed(1)} s of the show) ` +
    `in ${seconds.toFixed(1)} s`);
});
