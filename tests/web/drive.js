// Plays the web game in headless Chromium (cdp.js): opens the page, waits until the program has
// ended, waits until the save is in IndexedDB, copies out the screenshots the program wrote and
// the page's console, closes the tab, then opens the page again with no frames to run and copies out the save that
// the new tab read back from IndexedDB.
//
//   node drive.js --url URL --out DIR [--timeout SECONDS] [--chromium PATH]
// Exit status 0 when all of it happened, 1 with a message otherwise.
'use strict';

const fs = require('fs');
const path = require('path');
const { sleep, launch, commandLine } = require('./cdp');

const { url, out, timeout, chromium } = commandLine();

const { send, evaluate, open, readFile, finish, fail } = launch(chromium, out);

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

main().then(() => finish(0), fail);
