// The native program on the same data, for comparison: its console lines
// (each stream apart), and the fingerprint of every refresh of its
// recording, as its --frame-hashes writes them.
import { spawnSync } from 'node:child_process';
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

function lines(text) {
  const list = text.split('\n');
  if (list[list.length - 1] === '') list.pop();
  return list;
}

// Records the whole show from `dataDir` on the native program's own clock
// (no display or sound card needed, PNG frames into a scratch directory);
// its console lines, exit status and frame fingerprints.
export function nativeRecording(dataDir) {
  requireNative();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolvi-native-'));
  try {
    const hashFile = path.join(work, 'hashes.txt');
    const run = spawnSync(NativeProgram,
      ['--data', dataDir, '--capture', path.join(work, 'show.mkv'), '--frame-hashes', hashFile],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 300000 });
    const hashes = fs.existsSync(hashFile) ? lines(fs.readFileSync(hashFile, 'utf8')) : [];
    return { out: lines(run.stdout), err: lines(run.stderr), status: run.status, hashes };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}
