// One tab plays a data folder at a time: two tabs saving their whole state over each other would
// lose a level won in one to a setting changed in the other.
//
// The tab that holds the folder's Web Lock ("tiletrio-<folder>") is the only one that reads and
// writes it. A tab that finds the lock taken does not start the game; it shows "Tile Trio is open
// in another tab" with a button to play here. The button asks the holder (over a BroadcastChannel
// of the same name) to hand over: the holder saves, waits for the copy to reach the storage, stops
// its game, lets the lock go and shows the same message; the new tab then gets the lock and
// starts, reading the folder as the holder left it. A tab that lost the game takes it back the
// same way, through a reload (its game in memory is older than the folder).
//
// Without Web Locks (older browsers) the same channel stands in: a new tab asks whether anyone
// plays the folder and waits a moment for an answer.

(function () {
  var folder = (Module['arguments'] || []).indexOf('--data-dir') >= 0
    ? Module['arguments'][Module['arguments'].indexOf('--data-dir') + 1].replace(/^\/data\//, '') : 'player';
  var name = 'tiletrio-' + folder;
  var takeoverKey = 'tiletrio-play-here-' + folder;
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel(name) : null;
  var tab = { role: 'waiting', startCallbacks: [], releaseLock: null, handingOver: false };

  function page() { return Module['tiletrioPage'] || {}; }

  function becomeOwner() {
    tab.role = 'owner';
    if (page().hideTabNotice) page().hideTabNotice();
    tab.startCallbacks.splice(0).forEach(function (f) { f(); });
  }

  function waitElsewhere() {
    tab.role = 'elsewhere';
    if (page().showTabNotice) page().showTabNotice(playHere);
  }

  function acquire(wait) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request(name, wait ? {} : { ifAvailable: true }, function (lock) {
        if (!lock) { waitElsewhere(); return; }
        becomeOwner();
        // Held until this tab hands the game over (or the tab ends).
        return new Promise(function (resolve) { tab.releaseLock = resolve; });
      }).catch(function (e) {
        console.error('Tile Trio: the tab lock failed (' + e + '); playing here');
        becomeOwner();
      });
      return;
    }
    if (!channel) { becomeOwner(); return; }
    // No Web Locks: ask the other tabs, and play if no one answers in time.
    var answered = false;
    var listen = function (e) { if (e.data && e.data.type === 'playing') answered = true; };
    channel.addEventListener('message', listen);
    channel.postMessage({ type: 'who' });
    setTimeout(function () {
      channel.removeEventListener('message', listen);
      if (answered && !wait) waitElsewhere(); else becomeOwner();
    }, wait ? 600 : 300);
  }

  function playHere() {
    if (tab.role === 'gone') {
      // This tab's game in memory is older than the folder: start again from the folder.
      try { sessionStorage.setItem(takeoverKey, '1'); } catch (e) { /* the reload just asks again */ }
      location.reload();
      return;
    }
    if (channel) channel.postMessage({ type: 'takeover' });
    if (page().showTabNotice) page().showTabNotice(null, 'Waiting for the other tab…');
    acquire(true);
  }

  // The holder's side of a hand-over: save, wait for the copy, stop, let go.
  function handOver() {
    if (tab.role !== 'owner' || tab.handingOver) return;
    tab.handingOver = true;
    var finish = function () {
      tab.role = 'gone';
      if (Module['tiletrioStopWriting']) Module['tiletrioStopWriting']();
      if (tab.releaseLock) { tab.releaseLock(); tab.releaseLock = null; }
      if (page().showTabNotice) page().showTabNotice(playHere);
    };
    try {
      if (Module['_tiletrio_hand_over']) Module['_tiletrio_hand_over']();
    } catch (e) {
      console.error('Tile Trio: saving before the hand-over failed (' + e + ')');
    }
    var stored = Module['tiletrioStored'] ? Module['tiletrioStored']() : Promise.resolve(true);
    // A storage that does not answer must not keep the other tab waiting for ever.
    Promise.race([stored, new Promise(function (r) { setTimeout(r, 5000); })]).then(finish, finish);
  }

  if (channel) {
    channel.onmessage = function (e) {
      var type = e.data && e.data.type;
      if (type === 'takeover') handOver();
      else if (type === 'who' && tab.role === 'owner') channel.postMessage({ type: 'playing' });
    };
  }

  // The game waits for this tab to own the folder before it reads it.
  Module['tiletrioWhenOwner'] = function (callback) {
    if (tab.role === 'owner') callback(); else tab.startCallbacks.push(callback);
  };
  Module['tiletrioTab'] = function () { return tab.role; };

  var asked = false;
  try { asked = sessionStorage.getItem(takeoverKey) === '1'; sessionStorage.removeItem(takeoverKey); } catch (e) { /* none */ }
  if (asked) {
    if (channel) channel.postMessage({ type: 'takeover' });
    acquire(true);
  } else {
    acquire(false);
  }
})();
