// The page around the web game: the program's command line, the save folder kept in the
// browser's IndexedDB, the faces for Japanese and Chinese fetched only when needed, and the
// device's motion fed in as the tilt. Mouse, touch and the keyboard (the arrow keys tilt, S
// shakes, Escape is the back key) reach the game through SDL on the canvas.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const query = new URLSearchParams(location.search);

  // Only these options may come from the address, each checked against its pattern: the address
  // is anyone's to write, and the rest of the command line names files.
  const allowed = {
    'lang': /^[a-z]{2}(-[A-Za-z]{2,4})?$/,
    'seed': /^[0-9]{1,10}$/,
    'fixed-dt': /^[0-9]{1,3}(\.[0-9]{1,9})?$/,
    'frames': /^[0-9]{1,7}$/,
    'fps': /^[0-9]{1,3}$/,
    'frame-stats': /^[0-9]{1,4}(\.[0-9]{1,3})?$/,
    'fake-time': /^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$/,
    'scene': /^[a-z_]{1,32}$/,
    'size': /^[0-9]{2,4}x[0-9]{2,4}$/,
  };
  // A replay script is fetched from the page's own scripts/ folder; a screenshot is written into
  // /shots at a game time, for whoever drives the page to read back.
  const scriptName = /^[A-Za-z0-9_-]{1,64}\.script$/;
  const shotTime = /^[0-9]{1,4}(\.[0-9]{1,4})?$/;

  const args = ['--assets', '/assets', '--save-dir', '/save'];
  for (const [name, pattern] of Object.entries(allowed)) {
    const value = query.get(name);
    if (value === null) continue;
    if (pattern.test(value)) args.push('--' + name, value);
    else console.warn('PAGE: ignored the option ' + name + '="' + value + '"');
  }
  const script = query.get('script');
  if (script !== null && !scriptName.test(script)) console.warn('PAGE: ignored the script "' + script + '"');
  const useScript = script !== null && scriptName.test(script);
  if (useScript) args.push('--script', '/tmp/' + script);
  for (const t of query.getAll('screenshot')) {
    if (shotTime.test(t)) args.push('--screenshot', t + ':/shots/shot-' + t + '.png');
  }

  const lang = (query.get('lang') || navigator.language || 'en').toLowerCase();
  const needsCjk = /^(ja|zh)/.test(lang);
  const cjkFaces = ['NotoSansCJK-Regular.ttc', 'NotoSansCJK-Bold.ttc'];

  // Saves: written to the in-memory file system, then copied to IndexedDB after every commit.
  // A copy running when another commit comes is followed by one more, so the last write always
  // lands; `persisted` counts the commits known to be in IndexedDB.
  const save = { commits: 0, persisted: 0, running: false, again: false, failed: 0 };
  function persist() {
    if (save.running) { save.again = true; return; }
    save.running = true;
    const upTo = save.commits;
    Module.FS.syncfs(false, function (err) {
      save.running = false;
      if (err) { save.failed++; console.error('PAGE: the save could not be stored: ' + err); }
      else save.persisted = Math.max(save.persisted, upTo);
      if (save.again) { save.again = false; persist(); }
    });
  }

  function fetchInto(url, path, what) {
    Module.addRunDependency(what);
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (buf) {
      Module.FS.writeFile(path, new Uint8Array(buf));
    }).catch(function (e) {
      console.error('PAGE: ' + url + ' could not be fetched (' + e.message + ')');
    }).finally(function () {
      Module.removeRunDependency(what);
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { status.textContent = text; status.style.display = text ? '' : 'none'; },
    monitorRunDependencies: function (left) { if (left === 0) Module.setStatus(''); },
    // The game calls this after each write that reached its save as committed.
    barCommitted: function () { save.commits++; persist(); },
    barSave: save,
    barExit: null,
    onExit: function (code) { Module.barExit = code; },
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdir('/save');
      FS.mkdir('/shots');
      FS.mount(FS.filesystems.IDBFS, {}, '/save');
      Module.addRunDependency('save');
      FS.syncfs(true, function (err) {
        if (err) console.error('PAGE: the stored save could not be read: ' + err);
        Module.removeRunDependency('save');
      });
      if (needsCjk) for (const face of cjkFaces) fetchInto(face, '/assets/fonts/' + face, face);
      if (useScript) fetchInto('scripts/' + script, '/tmp/' + script, 'script');
    }],
  };

  // A tab that is hidden or closed may not come back: whatever is still only in memory goes now.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && save.persisted < save.commits) persist();
  });

  // The device's motion as the tilt: the browser gives the acceleration with gravity in m/s^2,
  // pointing up for a phone held upright; the game reads gravity's direction in g.
  window.addEventListener('devicemotion', function (e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null || !Module.calledRun || !Module._bar_web_feed_gravity) return;
    const g = 9.80665;
    const x = -a.x / g, y = -a.y / g, z = -(a.z || 0) / g;
    if (Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(z)) Module._bar_web_feed_gravity(x, y, z);
  });

  canvas.addEventListener('pointerdown', function () { canvas.focus(); });
})();
