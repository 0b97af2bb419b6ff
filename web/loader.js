// The game's download, written into the page by the build (web/finish_site.py), which fills in
// GAME: this version's file names (each carries a digest of its content, so one version's page
// never fetches another's files) and their sizes.
//
// The module (wasm) and the packaged assets (data) are fetched by the page itself, side by side,
// so that a cut or a stall is not the end of the start: a download that fails, or that brings no
// byte for 15 s, is tried again after 1, 2, 4, 8 and 15 s, from the byte where it stopped when the
// server answers ranges (else from the start). The loading screen says what happens; after the
// last try it offers "Try again", which goes on from where the downloads stopped. A file the
// server no longer has (a newer version took its place) is not tried again: the page offers a
// reload, which brings the new version's page. The loader
// script (js) comes last: it takes the data as it stands (getPreloadedPackage) and the module
// from the page (instantiateWasm).
//
// The bar counts bytes received against the bytes expected over the wire: each file's share of
// its own size, weighed by its compressed size; only the files the first frame waits for count.
//
// The waits are the players'; the address's retryScale (a number over 0, at most 1) shortens
// them, for tests of a bad network that should not wait half a minute.

var tiletrioLoader = (function () {
  var kRetryWaits = [1, 2, 4, 8, 15];  // seconds before each further try
  var kPatientWait = 30;  // seconds between the tries of a file that never gives up
  var kStallMs = 15000;
  var scale = +(new URLSearchParams(location.search).get('retryScale') || 1);
  if (!(scale > 0 && scale <= 1)) scale = 1;

  var files = {};  // kind -> {name, raw, wire, got, chunks, promise}
  var listeners = [];
  var failed = [];

  function total() {
    var wire = 0, got = 0;
    Object.keys(files).forEach(function (k) {
      var f = files[k];
      if (f.quiet) return;
      wire += f.wire;
      got += f.wire * Math.min(1, f.got / Math.max(1, f.raw));
    });
    return wire ? got / wire : 0;
  }

  function tell(status, f) {
    // A file is in trouble from a failed try until bytes come again.
    if (status) f.trouble = true;
    listeners.forEach(function (l) { l(total(), status, f.kind); });
  }

  function join(f) {
    var out = new Uint8Array(f.got), at = 0;
    f.chunks.forEach(function (c) { out.set(c, at); at += c.length; });
    f.chunks = [out];
    return out.buffer;
  }

  function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

  // One try: from f.got on. Resolves once the file is whole; rejects with what went wrong.
  function attempt(f) {
    var abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var headers = f.got > 0 ? { Range: 'bytes=' + f.got + '-' } : {};
    var stallTimer = 0;
    var stalled = function () {
      clearTimeout(stallTimer);
      stallTimer = setTimeout(function () { if (abort) abort.abort(); }, kStallMs);
    };
    stalled();
    return fetch(f.name, { headers: headers, signal: abort ? abort.signal : undefined }).then(function (answer) {
      if (answer.status === 206) {
        var range = /^bytes (\d+)-/.exec(answer.headers.get('Content-Range') || '');
        if (!range || +range[1] !== f.got) throw new Error('a range from the wrong place');
        f.resumedFrom = f.got;
      } else if (answer.status === 200) {
        f.got = 0;  // the whole file again
        f.chunks = [];
      } else {
        var error = new Error('HTTP ' + answer.status);
        // A file named by its content that the server no longer has: a newer version replaced
        // this one while it loaded. Trying again cannot help; the page's new version can.
        error.gone = answer.status === 404 || answer.status === 410;
        throw error;
      }
      if (answer.status === 200 && f.sink && f.streamed > 0) {
        // The streamed copy has bytes of a try that began at 0 again: the whole file does instead.
        f.sink.error(new Error('the download started again'));
        f.sink = null;
      }
      var reader = answer.body.getReader();
      var pump = function () {
        return reader.read().then(function (part) {
          stalled();
          if (part.done) return;
          f.chunks.push(part.value);
          f.got += part.value.length;
          f.trouble = false;
          if (f.sink) {
            f.sink.enqueue(part.value);
            f.streamed = f.got;
          }
          tell('', f);
          return pump();
        });
      };
      return pump();
    }).then(function () {
      clearTimeout(stallTimer);
      if (f.got !== f.raw) throw new Error(f.got + ' bytes of ' + f.raw);
      if (f.sink) f.sink.close();
      f.sink = null;
      return join(f);
    }, function (e) {
      clearTimeout(stallTimer);
      throw abort && abort.signal.aborted ? new Error('no data for ' + kStallMs / 1000 + ' s') : e;
    });
  }

  // Tries until the file is whole or the waits are spent; then waits for "Try again".
  function fetchWhole(f) {
    var tries = 0;
    var again = function () {
      return attempt(f).catch(function (e) {
        if (f.got > f.raw) { f.got = 0; f.chunks = []; }
        console.info('Tile Trio: downloading ' + f.name + ' failed (' + e.message + ')');
        if (e.gone) {
          tell('gone', f);
          return new Promise(function () {});  // the page offers a reload
        }
        if (tries >= kRetryWaits.length && !f.patient) {
          return new Promise(function (resolve) {
            failed.push(resolve);
            tell('failed', f);
          }).then(function () { tries = 0; return again(); });
        }
        var wait = tries < kRetryWaits.length ? kRetryWaits[tries++] : kPatientWait;
        f.retries++;
        tell('retry:' + wait, f);
        return sleep(wait * scale * 1000).then(function () { tell('', f); return again(); });
      });
    };
    return again();
  }

  return {
    // kinds: {wasm: {name, raw, wire}, data: {...}}; returns {kind: promise of an ArrayBuffer}.
    // options.quiet: not counted in the bar; options.patient: tried every 30 s once the waits
    // are spent, instead of waiting for "Try again" (a file the game does without meanwhile);
    // options.stream: kinds whose bytes are also handed on as they come (stream(kind)).
    start: function (kinds, options) {
      options = options || {};
      var promises = {};
      Object.keys(kinds).forEach(function (k) {
        var f = files[k] = { kind: k, name: kinds[k].name, raw: kinds[k].raw, wire: kinds[k].wire, got: 0, chunks: [],
                             retries: 0, resumedFrom: 0, quiet: !!options.quiet, patient: !!options.patient,
                             sink: null, streamed: 0, stream: null };
        if ((options.stream || []).indexOf(k) >= 0 && typeof ReadableStream !== 'undefined')
          f.stream = new ReadableStream({ start: function (controller) { f.sink = controller; } });
        promises[k] = fetchWhole(f);
      });
      return promises;
    },
    // The bytes of a file started with options.stream, as they come (a resumed try goes on where
    // the last stopped); the stream fails if a try has to start from the beginning again.
    stream: function (kind) { return files[kind] ? files[kind].stream : null; },
    // listener(fraction 0..1, status, kind): status '' (downloading), 'retry:SECONDS', 'failed',
    // or 'gone' (the server has a newer version: only a reload helps), of the file of that kind.
    onProgress: function (listener) { listeners.push(listener); },
    // After "Try again": every download that gave up goes on.
    retry: function () { failed.splice(0).forEach(function (resume) { resume(); }); },
    // Whether a download gave up and waits for "Try again".
    waitingForTryAgain: function () { return failed.length > 0; },
    // Whether the file of that kind failed and has not received a byte since.
    trouble: function (kind) { return !!(files[kind] && files[kind].trouble); },
    fraction: total,
    // {kind: {name, got, raw, retries, resumedFrom}}: resumedFrom is the byte a resumed answer began at.
    report: function () {
      var out = {};
      Object.keys(files).forEach(function (k) {
        var f = files[k];
        out[k] = { name: f.name, got: f.got, raw: f.raw, retries: f.retries, resumedFrom: f.resumedFrom };
      });
      return out;
    },
  };
})();
