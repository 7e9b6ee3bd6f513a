// Recording mode (index.html#record): the whole show on the program's own
// clock in headless chromium, frame for frame the same as the native
// program's recording of the same data.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { BuildDir, openPage, startBrowser, startServer } from './harness.mjs';
import { nativeFrameHashes } from './native.mjs';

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
  const native = nativeFrameHashes(path.join(BuildDir, 'data'));
  const { page, problems } = await openPage(chromium.browser, server.url + 'index.html#record');
  await page.waitForFunction(() => document.title.startsWith('recorded '), { timeout: 300000, polling: 250 });
  const record = await page.evaluate(() => window.zolviRecord);
  const timings = await page.evaluate(() => window.zolviTimings);
  await page.close();

  assert.deepEqual(problems, []);
  assert.equal(record.status, 1, record.console.join('\n'));
  assert.equal(record.failed, false);
  for (const hash of record.hashes) assert.match(hash, /^[0-9a-f]{64}$/);

  const expected = await native;
  assert.equal(record.frames, expected.length, 'as many refreshes as the native recording');
  const first = record.hashes.findIndex((hash, i) => hash !== expected[i]);
  assert.equal(first, -1, `first different frame: refresh ${first}`);

  // The console transcript: start-up, loading, the lines around the show.
  const lines = record.console;
  assert.equal(lines[0], 'Initializing MIDAS Sound System');
  assert.equal(lines[1], 'Loading music');
  assert.ok(lines.some((l) => /^Intensity-\.{32}-done$/.test(l)));
  assert.deepEqual(lines.slice(-10), ['a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', 'e',
    '(the program ended with status 1)']);
  const seconds = (timings.end - timings.start) / 1000;
  console.log(`recorded ${record.frames} frames (${(record.frames / 70).toFixed(1)} s of the show) ` +
    `in ${seconds.toFixed(1)} s; loading phase ${timings.loadingMs.toFixed(0)} ms`);
});
