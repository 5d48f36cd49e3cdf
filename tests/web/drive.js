// Plays the web game in headless Chromium, through the DevTools protocol on a pipe (no network
// port, no package beyond node): opens the page, waits until the program has ended, waits until
// the save is in IndexedDB, copies out the screenshots the program wrote and the page's console,
// closes the tab, then opens the page again with no frames to run and copies out the save that
// the new tab read back from IndexedDB.
//
//   node drive.js --url URL --out DIR [--timeout SECONDS] [--chromium PATH]
// Exit status 0 when all of it happened, 1 with a message otherwise.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const url = option('url');
const out = option('out');
const timeout = Number(option('timeout', '300')) * 1000;
const chromium = option('chromium', '/usr/bin/chromium');
if (!url || !out) {
  console.error('usage: node drive.js --url URL --out DIR [--timeout SECONDS]');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bar-web-profile-'));
// Root may run Chromium only without its sandbox; WebGL 2 comes from SwiftShader, on the CPU.
const browser = spawn(chromium, [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--remote-debugging-pipe', '--user-data-dir=' + profile, '--no-first-run',
  '--window-size=540,960', '--autoplay-policy=no-user-gesture-required', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserLog = '';
browser.stderr.on('data', (d) => { browserLog += d; });

let nextId = 1;
const waiting = new Map();
const listeners = [];
let buffer = Buffer.alloc(0);
browser.stdio[4].on('data', (chunk) => {
  buffer = Buffer.concat([buffer, chunk]);
  for (let end; (end = buffer.indexOf(0)) >= 0;) {
    const msg = JSON.parse(buffer.subarray(0, end).toString('utf8'));
    buffer = buffer.subarray(end + 1);
    if (msg.id && waiting.has(msg.id)) {
      const { resolve, reject } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) reject(new Error(msg.error.message));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  }
});

function send(method, params = {}, sessionId) {
  const id = nextId++;
  const msg = { id, method, params };
  if (sessionId) msg.sessionId = sessionId;
  browser.stdio[3].write(JSON.stringify(msg) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function evaluate(session, expression) {
  const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, session);
  if (r.exceptionDetails) throw new Error(expression + ': ' + r.exceptionDetails.text);
  return r.result.value;
}

async function open(pageUrl, consoleFile) {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const lines = [];
  listeners.push((msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === 'Runtime.consoleAPICalled')
      lines.push(msg.params.args.map((a) => (a.value !== undefined ? a.value : a.description)).join(' '));
    if (msg.method === 'Runtime.exceptionThrown') lines.push('EXCEPTION ' + msg.params.exceptionDetails.text +
      ' ' + JSON.stringify(msg.params.exceptionDetails.exception && msg.params.exceptionDetails.exception.description));
  });
  await send('Runtime.enable', {}, sessionId);
  await send('Page.enable', {}, sessionId);
  // The phone's screen exactly, as the native program's window: the pictures compare pixel for pixel.
  await send('Emulation.setDeviceMetricsOverride',
    { width: 540, height: 960, deviceScaleFactor: 1, mobile: false }, sessionId);
  await send('Page.navigate', { url: pageUrl }, sessionId);
  const flush = () => fs.writeFileSync(consoleFile, lines.join('\n') + '\n');
  return { targetId, sessionId, lines, flush };
}

// Waits until the program has ended and every commit it made is in IndexedDB.
async function runToEnd(tab) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (Date.now() > deadline) throw new Error('the game did not end within ' + timeout / 1000 + ' s');
    const thrown = tab.lines.find((l) => l.startsWith('EXCEPTION'));
    if (thrown) throw new Error('the page threw: ' + thrown.slice(0, 300));
    const state = await evaluate(tab.sessionId,
      'typeof Module === "undefined" ? null : {exit: Module.barExit, save: Module.barSave}');
    if (state && state.exit !== null && state.exit !== undefined) {
      const s = state.save;
      if (s.failed > 0) throw new Error('the save could not be stored in IndexedDB');
      if (!s.running && s.persisted >= s.commits) return state;
    }
    await sleep(250);
  }
}

async function readFile(session, file) {
  const b64 = await evaluate(session, `(function () {
    const d = Module.FS.readFile(${JSON.stringify(file)});
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(b64, 'base64');
}

async function main() {
  const first = await open(url, path.join(out, 'console.txt'));
  let state;
  try {
    state = await runToEnd(first);
  } finally {
    first.flush();
  }
  if (state.exit !== 0) throw new Error('the game ended with status ' + state.exit);
  const shots = await evaluate(first.sessionId, 'Module.FS.readdir("/shots").filter((f) => f.endsWith(".png"))');
  for (const shot of shots) fs.writeFileSync(path.join(out, shot), await readFile(first.sessionId, '/shots/' + shot));
  fs.writeFileSync(path.join(out, 'commits.txt'), String(state.save.commits) + '\n');
  // The program's own log (frame times, the first frame) is kept in the save folder.
  fs.writeFileSync(path.join(out, 'game.log'), await readFile(first.sessionId, '/save/game.log'));
  await send('Target.closeTarget', { targetId: first.targetId });

  // A new tab starts from what IndexedDB kept, runs no frame and ends.
  const again = new URL(url);
  for (const k of ['script', 'screenshot', 'frames']) again.searchParams.delete(k);
  again.searchParams.set('frames', '0');
  const second = await open(again.toString(), path.join(out, 'console-reopened.txt'));
  try {
    await runToEnd(second);
  } finally {
    second.flush();
  }
  fs.writeFileSync(path.join(out, 'prefs.db'), await readFile(second.sessionId, '/save/prefs.db'));
  await send('Target.closeTarget', { targetId: second.targetId });
}

// Chromium writes into its profile until it has exited; the folder goes after that.
function finish(code) {
  browser.once('exit', () => {
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(code);
  });
  browser.kill();
}

main().then(() => finish(0), (e) => {
  console.error('drive.js: ' + e.message);
  if (browserLog) fs.writeFileSync(path.join(out, 'chromium.txt'), browserLog);
  finish(1);
});
