// Headless Chromium driven through the DevTools protocol on a pipe (no network port, no package
// beyond node), for the web game's tests: tabs with the phone's screen, their console kept,
// expressions evaluated in them, files read out of the game's file system.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The command line every driver takes: --url URL --out DIR [--timeout SECONDS] [--chromium PATH].
// Prints the usage and ends the process when the page or the output folder is missing; makes the
// output folder.
function commandLine() {
  const args = {
    url: option('url'),
    out: option('out'),
    timeout: Number(option('timeout', '300')) * 1000,
    chromium: option('chromium', '/usr/bin/chromium'),
  };
  if (!args.url || !args.out) {
    console.error('usage: node ' + path.basename(process.argv[1]) + ' --url URL --out DIR [--timeout SECONDS]');
    process.exit(2);
  }
  fs.mkdirSync(args.out, { recursive: true });
  return args;
}

// Starts Chromium with a profile of its own; `finish(code)` ends it, removes the profile and
// ends this process.
function launch(chromium, out) {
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

  async function evaluate(session, expression) {
    const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, session);
    if (r.exceptionDetails) throw new Error(expression + ': ' + r.exceptionDetails.text);
    return r.result.value;
  }

  // A new tab on `pageUrl`; its console and uncaught exceptions gather in `lines`, and `flush`
  // writes them to `consoleFile`.
  async function open(pageUrl, consoleFile, setUp) {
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
    if (setUp) await setUp(sessionId);
    await send('Page.navigate', { url: pageUrl }, sessionId);
    const flush = () => fs.writeFileSync(consoleFile, lines.join('\n') + '\n');
    return { targetId, sessionId, lines, flush };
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

  // Chromium writes into its profile until it has exited; the folder goes after that. Its helper
  // processes can outlive it by a moment, so the removal is retried, and a folder left behind in
  // the temporary directory is reported, not taken for the test's failure.
  function finish(code) {
    browser.once('exit', () => {
      try {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      } catch (e) {
        console.error(path.basename(process.argv[1]) + ': the browser profile ' + profile + ' stays: ' + e.message);
      }
      process.exit(code);
    });
    browser.kill();
  }

  function fail(e) {
    console.error(path.basename(process.argv[1]) + ': ' + e.message);
    if (browserLog) fs.writeFileSync(path.join(out, 'chromium.txt'), browserLog);
    finish(1);
  }

  return { send, evaluate, open, readFile, finish, fail };
}

module.exports = { option, sleep, launch, commandLine };
