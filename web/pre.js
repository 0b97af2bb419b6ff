// The page's start-up for the WebAssembly build, run before the game's module: the game's
// flags from the page's address and the automation entry for JavaScript (docs/automation.md,
// "In the browser"). The player's data on the browser's storage is web/storage.js's, the one
// tab that plays web/tab.js's.

// Address query -> flags. Only these, each value checked against its form before it reaches the
// game, which parses them again as it parses a command line: ?scene=Play&level=1&data=trial&seed=7
(function () {
  var query = new URLSearchParams(location.search);
  var forms = {
    scene: [/^[A-Za-z][A-Za-z0-9_]{0,31}$/, '--scene'],
    level: [/^[0-9]{1,5}$/, '--level'],
    seed: [/^[0-9]{1,19}$/, '--seed'],
    clock: [/^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$/, '--clock'],
  };
  var args = [];
  Object.keys(forms).forEach(function (name) {
    var value = query.get(name);
    if (value === null) return;
    if (forms[name][0].test(value)) args.push(forms[name][1], value);
    else console.error('Tile Trio: ignoring the address parameter ' + name + ' (not of its form)');
  });
  if (query.get('log') === '1') args.push('--log');
  // Each data folder is one player's save under /data, the folder kept in the browser's storage.
  var data = query.get('data') || 'player';
  if (!/^[A-Za-z0-9_-]{1,64}$/.test(data)) {
    console.error('Tile Trio: ignoring the address parameter data (letters, digits, - and _ only)');
    data = 'player';
  }
  args.push('--data-dir', '/data/' + data);
  Module['arguments'] = args;
})();

// The cloud save's service is where the page is: the page's own origin (the host sends /v1/ on
// to the service) unless the cloud.json beside the page names another, {"address": "https://..."}
// (the build writes {"address": ""}, the origin).
// Read before main starts, never from the offline copy; without an answer in 3 s, the origin.
(function () {
  if (!/^https?:$/.test(location.protocol)) return;  // a page from a file keeps the packaged address
  var address = location.origin;
  var settled = false, dependency = 'tiletrio-cloud-address';
  var chosen = fetch('cloud.json', { cache: 'no-store' }).then(function (answer) {
    if (answer.status === 404) return null;
    if (!answer.ok) throw new Error('HTTP ' + answer.status);
    return answer.json();
  }).then(function (settings) {
    var named = settings && typeof settings === 'object' ? settings.address : undefined;
    if (settings === null || named === '') return address;  // none, or the build's own: the origin
    if (typeof named !== 'string' || !/^https?:\/\/[^\s\/?#]+[^\s]*$/.test(named) || named.length > 200)
      throw new Error('it must hold {"address": "http(s)://host[:port]"} or {"address": ""}');
    return named.replace(/\/+$/, '');
  }).catch(function (e) {
    console.error('Tile Trio: cloud.json beside the page is not used (' + e.message + '); the cloud save is at ' + address);
    return address;
  }).then(function (found) {
    Module['tiletrioCloudAddress'] = found;
    return found;
  });
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    addRunDependency(dependency);
    var done = function (found) {
      if (settled) return;
      settled = true;
      ENV['TILETRIO_CLOUD_ADDRESS'] = found;
      Module['tiletrioCloudAddress'] = found;
      removeRunDependency(dependency);
    };
    chosen.then(done);
    setTimeout(function () { done(address); }, 3000);
  });
})();

Module['tiletrioTimes'] = { runtimeReady: 0, firstFrame: 0 };

Module['onRuntimeInitialized'] = function () {
  Module['tiletrioTimes'].runtimeReady = performance.now();
  if (Module['setStatus']) Module['setStatus']('');
  // The automation interface: the same commands as --script, the same answers.
  window.tiletrio = {
    // Runs one command; returns its answer line (the JSON text `state` or `tree` prints, "" for
    // a command without one). A failed expect or a script error throws, with the game's message.
    run: function (command) {
      var reply = JSON.parse(Module.ccall('tiletrio_command', 'string', ['string'], [String(command)]));
      if (reply.status > 0) {
        var error = new Error(reply.err.trim() || 'command failed: ' + command);
        error.status = reply.status;
        throw error;
      }
      return reply.out.replace(/\n$/, '');
    },
    // A point in reference screen pixels (the state's x, y) as page coordinates (CSS pixels).
    toPage: function (x, y) {
      var p = JSON.parse(Module.ccall('tiletrio_reference_to_page', 'string', ['number', 'number'], [x, y]));
      var r = Module.canvas.getBoundingClientRect();
      return { x: r.left + p.x, y: r.top + p.y };
    },
    // Resolves once every save so far is in the browser's storage (true) or failed to get there.
    stored: function () { return Module['tiletrioStored'](); },
    // The copies to the browser's storage so far: {available, copies, copying, lastError,
    // failures, retrying, noticeShown, persisted}.
    storage: function () { return Module['tiletrioStorage'](); },
    // This tab's part: "owner" (it plays), "waiting", "elsewhere" (another tab plays) or "gone"
    // (it handed the game over).
    tab: function () { return Module['tiletrioTab'](); },
    // Milliseconds from navigation: the runtime ready, the first frame drawn (0 until then).
    times: function () { return Object.assign({}, Module['tiletrioTimes']); },
    // The cloud save's service this page uses (the page's origin, or cloud.json's address).
    cloudAddress: function () { return Module['tiletrioCloudAddress'] || ''; },
    // Whether the page's text box holds the keyboard's focus for a game field.
    textFieldFocused: function () { return !!(Module['tiletrioTextField'] && Module['tiletrioTextField'].focused()); },
    // The sound context's state ("suspended" until the first touch in most browsers).
    audioState: function () { return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'; },
  };
};
