// The page's speed and size in headless chromium (a benchmark, not a test):
//   node bench/web/page_speed.mjs      (after ./scripts/web.sh --build-only)
// Prints the download size, the loading phase and table times in wasm,
// every scene's frame time, the time from opening the page to the first
// frame of scene 1, how much faster than real time recording mode runs,
// and the page's memory.
import { openPage, startBrowser, startServer } from '../../tests/web/harness.mjs';

const server = await startServer();
const chromium = await startBrowser();
try {
  // Download: every response the live page takes before the show starts.
  {
    const { page } = await openPage(chromium.browser, 'about:blank');
    let bytes = 0;
    const files = [];
    page.on('response', async (response) => {
      try {
        const body = await response.buffer();
        bytes += body.length;
        files.push(`${new URL(response.url()).pathname} ${body.length}`);
      } catch {
        // redirects and the like have no body
      }
    });
    const opened = performance.now();
    await page.goto(server.url + 'index.html');
    await page.waitForFunction(() => window.zolviTimings && window.zolviTimings.dataReady);
    await page.click('#start');
    await page.waitForFunction(() => window.zolviTimings.firstFrame !== undefined, { timeout: 30000 });
    const t = await page.evaluate(() => window.zolviTimings);
    const wallToFirst = performance.now() - opened;
    await new Promise((r) => setTimeout(r, 1000));
    const memory = await page.evaluate(() => window.zolviMemory);
    const metrics = await page.metrics();
    await page.keyboard.press('x');
    console.log(`download: ${(bytes / 1048576).toFixed(2)} MiB in ${files.length} files`);
    for (const f of files.sort()) console.log(`  ${f}`);
    console.log(`page opened to first frame of scene 1: ${t.firstFrame.toFixed(0)} ms on the page's clock ` +
      `(${wallToFirst.toFixed(0)} ms here, click included); click to first frame ` +
      `${(t.firstFrame - t.start).toFixed(0)} ms (loading phase included)`);
    console.log(`memory: program ${(memory.program / 1048576).toFixed(0)} MiB, libopenmpt on the page ` +
      `${(memory.music / 1048576).toFixed(0)} MiB (wasm), JS heap ${(metrics.JSHeapUsedSize / 1048576).toFixed(1)} MiB`);
    await page.close();
  }
  // The benchmark mode: loading, tables, scenes.
  {
    const { page } = await openPage(chromium.browser, server.url + 'index.html#bench');
    await page.waitForFunction(() => document.title === 'benchmark done', { timeout: 120000 });
    const lines = await page.evaluate(() => window.zolviConsole.filter((l) => l.startsWith('bench: ')));
    for (const l of lines) console.log(l.slice(7));
    await page.close();
  }
  // Recording mode: the whole show on its own clock.
  {
    const { page } = await openPage(chromium.browser, server.url + 'index.html#record');
    await page.waitForFunction(() => window.zolviRecord, { timeout: 300000, polling: 250 });
    const r = await page.evaluate(() => ({ frames: window.zolviRecord.frames, t: window.zolviTimings }));
    const seconds = (r.t.end - r.t.start) / 1000;
    const show = r.frames / 70;
    console.log(`recording: ${r.frames} frames (${show.toFixed(1)} s of the show) in ${seconds.toFixed(1)} s, ` +
      `${(show / seconds).toFixed(1)}x real time`);
    await page.close();
  }
} finally {
  await chromium.stop();
  server.stop();
}
