// The native program on the same data, for comparison: its console lines,
// and the fingerprint of every refresh of its recording (a lossless video,
// decoded by ffmpeg, each frame turned back into its 5:6:5 pixels, which
// the widening to 8 bits per channel keeps exactly).
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SourceDir } from './harness.mjs';

export const NativeProgram = process.env.ZOLVI_NATIVE || path.join(SourceDir, 'build', 'zolvi');

export function requireNative() {
  if (!fs.existsSync(NativeProgram)) {
    throw new Error(`no native program at ${NativeProgram}: build it (cmake --build build) or set ZOLVI_NATIVE`);
  }
}

// Runs the native program on `dataDir` (recording, so that it needs no
// display or sound card); its console lines and exit status.
export function nativeConsole(dataDir) {
  requireNative();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvi-native-'));
  try {
    const run = spawnSync(NativeProgram, ['--data', dataDir, '--capture', path.join(work, 'show.mkv')],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
    const lines = run.stdout.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return { lines, status: run.status };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

function decodeHashes(video) {
  return new Promise((resolve, reject) => {
    const ffmpeg = spawn('ffmpeg', ['-v', 'error', '-i', video, '-map', '0:v', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    const frameBytes = 320 * 200 * 3;
    const words = Buffer.alloc(128000);
    const hashes = [];
    let pending = Buffer.alloc(0);
    ffmpeg.stdout.on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      while (pending.length >= frameBytes) {
        for (let i = 0, j = 0; i < 64000; ++i, j += 3) {
          const p = ((pending[j] >> 3) << 11) | ((pending[j + 1] >> 2) << 5) | (pending[j + 2] >> 3);
          words[2 * i] = p & 255;
          words[2 * i + 1] = p >> 8;
        }
        hashes.push(crypto.createHash('sha256').update(words).digest('hex'));
        pending = pending.subarray(frameBytes);
      }
    });
    ffmpeg.on('error', reject);
    ffmpeg.on('close', (status) => (status === 0 ? resolve(hashes) : reject(new Error(`ffmpeg ended with status ${status}`))));
  });
}

// One SHA-256 per refresh of the native recording of the whole show.
export async function nativeFrameHashes(dataDir) {
  requireNative();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvi-native-'));
  try {
    const video = path.join(work, 'show.mkv');
    const run = spawnSync(NativeProgram, ['--data', dataDir, '--capture', video],
      { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8', timeout: 300000 });
    if (run.status !== 1) throw new Error(`the native recording ended with status ${run.status}: ${run.stderr}`);
    return await decodeHashes(video);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}
