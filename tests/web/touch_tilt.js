// The web game played as on a phone, in headless Chromium (cdp.js): a finger on the touch screen
// and the device's pose. The page opens on the play screen with a script that opens the bar and
// waits until the lime is shown, logging where it is. Then:
//   - a touch tap there (touchstart, touchend) must drop the lime into the glass, once: the touch
//     is the finger, and the mouse events a browser makes of a touch must not tap again;
//   - the glass full and upright, the device's pose turned over (a device-orientation override)
//     must pour the glass empty, and the drink pays.
// Screenshots of the page after the tap, while the glass pours and once it is empty go to the
// output folder.
//
//   node touch_tilt.js --url URL --out DIR [--timeout SECONDS] [--chromium PATH]
// Exit status 0 when all of it happened, 1 with a message otherwise.
'use strict';

const fs = require('fs');
const path = require('path');
const { sleep, launch, commandLine } = require('./cdp');

const { url, out, timeout, chromium } = commandLine();

const { send, evaluate, open, finish, fail } = launch(chromium, out);
const deadline = Date.now() + timeout;

// The program's log: the game writes it into its save folder, line by line, not to the console.
async function gameLog(tab) {
  return evaluate(tab.sessionId, `(function () {
    try { return Module.FS.readFile('/save/game.log', { encoding: 'utf8' }).split('\\n'); }
    catch (e) { return []; }
  })()`);
}

// The first line of the program's log matching `pattern` (its match), waiting for it.
async function waitFor(tab, pattern, what) {
  for (;;) {
    const thrown = tab.lines.find((l) => l.startsWith('EXCEPTION'));
    if (thrown) throw new Error('the page threw: ' + thrown.slice(0, 300));
    for (const l of await gameLog(tab)) {
      const m = l.match(pattern);
      if (m) return m;
    }
    if (Date.now() > deadline) throw new Error(what + ' did not happen within ' + timeout / 1000 + ' s');
    await sleep(100);
  }
}

const count = async (tab, pattern) => (await gameLog(tab)).filter((l) => pattern.test(l)).length;

async function screenshot(tab, name) {
  const { data } = await send('Page.captureScreenshot', { format: 'png' }, tab.sessionId);
  fs.writeFileSync(path.join(out, name), Buffer.from(data, 'base64'));
}

// Gravity in g in the screen's axes for a pose (beta, gamma in degrees), as the page works it out.
function gravityOf(beta, gamma) {
  const b = beta * Math.PI / 180, c = gamma * Math.PI / 180;
  return [Math.cos(b) * Math.sin(c), -Math.sin(b), -Math.cos(b) * Math.cos(c)];
}

async function main() {
  // A phone's screen takes touches; the pose starts upright (beta 90: the screen faces the player).
  const tab = await open(url, path.join(out, 'console.txt'), async (session) => {
    await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 }, session);
    await send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 90, gamma: 0 }, session);
  });
  try {
    const at = await waitFor(tab, /APP: script line \d+: "lime" is shown at ([0-9.]+), ([0-9.]+)/, 'the lime being shown');
    const rect = await evaluate(tab.sessionId,
      '(function () { const r = document.getElementById("canvas").getBoundingClientRect();' +
      ' return {x: r.left, y: r.top, w: r.width, h: r.height}; })()');
    const point = { x: rect.x + Number(at[1]) * rect.w, y: rect.y + Number(at[2]) * rect.h, id: 1 };
    if (await count(tab, /DRINK: added /) !== 0) throw new Error('something was in the drink before the touch');
    await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] }, tab.sessionId);
    await sleep(80);
    await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, tab.sessionId);
    await waitFor(tab, /DRINK: added lime /, 'the lime being added to the drink');
    // The game reads input once a frame: a mouse click made of the touch would be in by now.
    await waitFor(tab, /LIQUID: the glass is full/, 'the glass filling');
    const drops = await count(tab, /DRINK: added /);
    if (drops !== 1) throw new Error('one touch tap added ' + drops + ' items to the drink');
    await screenshot(tab, 'touch.png');
    console.log('touch: one tap at ' + point.x.toFixed(1) + ', ' + point.y.toFixed(1) + ' dropped the lime');

    if (await count(tab, /LIQUID: the glass is empty/) !== 0) throw new Error('the glass emptied before the tilt');
    // Turned past its side, the top to the right and a little down: gravity (0.8, 0.6, 0) in the
    // screen's axes, the pose the drink replays pour the glass out with. (Chromium takes gamma
    // below 90 degrees only.)
    const beta = -36.87, gamma = 89.9;
    await send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma }, tab.sessionId);
    // A picture while it pours, for whoever looks; what is checked is in the log.
    await sleep(700);
    await screenshot(tab, 'tilt-pouring.png');
    await waitFor(tab, /DRINK: paid \d+ coins/, 'the drink paying');
    await waitFor(tab, /LIQUID: the glass is empty/, 'the glass emptying');
    await screenshot(tab, 'tilt-empty.png');
    const g = gravityOf(beta, gamma).map((v) => v.toFixed(2)).join(', ');
    console.log('tilt: the pose beta ' + beta + ', gamma ' + gamma + ' (gravity ' + g + ') poured the glass empty');
  } finally {
    tab.flush();
    fs.writeFileSync(path.join(out, 'game.log'), (await gameLog(tab)).join('\n'));
  }
  await send('Target.closeTarget', { targetId: tab.targetId });
}

main().then(() => finish(0), fail);
