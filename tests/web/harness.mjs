// Test harness for the page: a static server on 127.0.0.1 (python3's
// http.server) over build-web/, and Debian's headless chromium driven by
// puppeteer-core. Both are started here and stopped by their process ids.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SourceDir = path.resolve(here, '../..');
export const BuildDir = process.env.ZOLVI_WEB_BUILD || path.join(SourceDir, 'build-web');

const require = createRequire(path.join(SourceDir, 'web', 'package.json'));
const puppeteer = require('puppeteer-core');

// CHROMIUM names the browser; otherwise the first of these on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium (scripts/install-deps.sh) or set CHROMIUM');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForServer(url, child, deadline) {
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`the static server ended with status ${child.exitCode}`);
    try {
      const response = await fetch(url);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the static server did not answer at ${url}`);
}

function stopPid(pid) {
  if (!pid) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

export async function startServer(dir = BuildDir) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    throw new Error(`no page in ${dir}: build it with ./scripts/web.sh --build-only`);
  }
  const port = await freePort();
  const child = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
    { stdio: ['ignore', 'ignore', 'ignore'] });
  const url = `http://127.0.0.1:${port}/`;
  try {
    await waitForServer(url, child, Date.now() + 10000);
  } catch (e) {
    stopPid(child.pid);
    throw e;
  }
  return { url, pid: child.pid, stop: () => stopPid(child.pid) };
}

export async function startBrowser() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvi-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // The live test plays the music without a click of a real user.
    '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: false, // --headless is in args, as given
    args,
    protocolTimeout: 600000,
  });
  const pid = browser.process() ? browser.process().pid : 0;
  return {
    browser,
    pid,
    async stop() {
      await Promise.race([browser.close().catch(() => {}), new Promise((r) => setTimeout(r, 5000))]);
      stopPid(pid);
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// A page whose console errors and failed requests are collected.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console: ' + m.text());
  });
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  await page.goto(url);
  return { page, problems };
}
