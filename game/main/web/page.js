// The page around the web game: the program's command line, the save folder kept in the
// browser's IndexedDB, the faces for Japanese and Chinese fetched only when needed, and the
// device's pose and motion fed in as the tilt. Mouse, touch and the keyboard (the arrow keys tilt, S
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

  // The device's pose as the tilt. The game reads gravity's direction in g, in the screen's axes
  // (x right, y up, z out of the screen). Where the browser gives the pose (deviceorientation:
  // beta about the screen's x axis, gamma about its y axis), gravity is worked out of it: a pose
  // does not jitter with the hand as an accelerometer does. The jolts of a shake are in the
  // motion readings alone (devicemotion, m/s^2, x right, y up, z out of the screen), so while
  // those come they carry the samples: the pose's gravity plus the device's own acceleration, or,
  // without a pose, the acceleration with gravity (pointing up for a phone held upright).
  const g = 9.80665;
  let pose = null;          // gravity worked out of the last pose, in g
  let motionFeeds = false;  // motion readings with the device's own acceleration are coming
  function feed(x, y, z) {
    if (!Module.calledRun || !Module._bar_web_feed_gravity) return;
    if (Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(z)) Module._bar_web_feed_gravity(x, y, z);
  }
  const known = (v) => v && v.x !== null && v.y !== null && Number.isFinite(v.x) && Number.isFinite(v.y);
  window.addEventListener('deviceorientation', function (e) {
    if (e.beta === null || e.gamma === null || !Number.isFinite(e.beta) || !Number.isFinite(e.gamma)) return;
    // The earth's up turned into the device's axes by the pose's inverse (beta about x, then
    // gamma about y) is (-cos b sin c, sin b, cos b cos c); gravity points the other way.
    const b = e.beta * Math.PI / 180, c = e.gamma * Math.PI / 180;
    pose = { x: Math.cos(b) * Math.sin(c), y: -Math.sin(b), z: -Math.cos(b) * Math.cos(c) };
    if (!motionFeeds) feed(pose.x, pose.y, pose.z);
  });
  window.addEventListener('devicemotion', function (e) {
    const own = e.acceleration, all = e.accelerationIncludingGravity;
    if (pose && known(own)) {
      motionFeeds = true;
      feed(pose.x - own.x / g, pose.y - own.y / g, pose.z - (own.z || 0) / g);
    } else if (!pose && known(all)) {
      motionFeeds = true;
      feed(-all.x / g, -all.y / g, -(all.z || 0) / g);
    }
  });

  // Some browsers give the device's motion only once the player has allowed it, which they may
  // ask only while handling a gesture: the end of a touch is one, its start is not.
  let askedForMotion = false;
  function askForMotion() {
    if (askedForMotion) return;
    askedForMotion = true;
    for (const kind of [window.DeviceMotionEvent, window.DeviceOrientationEvent]) {
      if (kind && typeof kind.requestPermission === 'function')
        kind.requestPermission().catch(function () {});
    }
  }

  canvas.addEventListener('pointerdown', function () { canvas.focus(); });
  canvas.addEventListener('pointerup', askForMotion);
})();
