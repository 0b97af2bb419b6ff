// The page's text box for the game's text fields (the cloud save's transfer code). A phone opens
// its keyboard only for a focused text element, never for a canvas, so while a game field takes
// text (engine/web/web_text_field.cpp) this invisible box holds the focus. Whatever reaches it,
// typed, pasted, autocorrected or composed, replaces the field's text as a whole; the field
// answers with what it kept (its length, no control characters), which the box then shows.
// The desktop's keys land in the box as well; only Enter and Escape go on to the game.
// When the field stops taking text the box lets the focus go, and the phone's keyboard closes.

(function () {
  var box = null, wanted = false, composing = false;

  function toEnd() {
    var end = box.value.length;
    try { box.setSelectionRange(end, end); } catch (e) { /* not focused */ }
  }

  function send() {
    if (!wanted || !Module['ccall']) return;
    var kept = Module['ccall']('tiletrio_text_field', 'string', ['string'], [box.value]);
    // Rewriting the box in the middle of a composed word would break the word.
    if (!composing && kept !== box.value) box.value = kept;
    toEnd();
  }

  function make() {
    if (box) return box;
    box = document.createElement('input');
    box.type = 'text';
    box.id = 'textField';
    box.setAttribute('aria-label', 'Text for the game');
    box.setAttribute('autocomplete', 'off');
    box.setAttribute('autocorrect', 'off');
    box.setAttribute('autocapitalize', 'characters');
    box.setAttribute('spellcheck', 'false');
    box.setAttribute('enterkeyhint', 'done');
    // Seen by the browser (a hidden or zero-sized element takes no focus), not by the player: the
    // game draws the field. 16 px keeps a phone from zooming in on it.
    box.style.cssText = 'position:fixed;left:0;top:0;width:2px;height:2px;padding:0;border:0;margin:0;' +
      'opacity:0;color:transparent;background:transparent;caret-color:transparent;font-size:16px;' +
      'pointer-events:none;z-index:0';
    box.addEventListener('input', function (e) { composing = !!e.isComposing; send(); });
    box.addEventListener('compositionstart', function () { composing = true; });
    box.addEventListener('compositionend', function () { composing = false; send(); });
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      box.addEventListener(type, function (e) {
        // The game's caret is at the end of its text: the box's stays there too.
        if (/^(Arrow|Home$|End$|Page)/.test(e.key || '')) e.preventDefault();
        // The box's own edits are the text; the game would count the same keys twice.
        if (e.key !== 'Enter' && e.key !== 'Escape') e.stopPropagation();
      });
    });
    document.body.appendChild(box);
    // A phone that closed its keyboard (or one that opens it only from a touch, as iOS does)
    // gets it back with the next touch on the game while the field still takes text.
    var again = function () { if (wanted && document.activeElement !== box) box.focus({ preventScroll: true }); };
    Module['canvas'].addEventListener('touchend', again);
    Module['canvas'].addEventListener('mouseup', again);
    return box;
  }

  Module['tiletrioTextField'] = {
    begin: function (maxChars, text) {
      make();
      wanted = true;
      composing = false;
      box.maxLength = Math.max(1, maxChars);
      box.value = text;
      box.focus({ preventScroll: true });
      toEnd();
    },
    end: function () {
      if (!box) return;
      wanted = false;
      composing = false;
      box.value = '';
      box.blur();
    },
    show: function (text) {
      if (!box || composing || box.value === text) return;
      box.value = text;
      toEnd();
    },
    // For the automation: whether the box holds the focus now.
    focused: function () { return !!box && wanted && document.activeElement === box; },
  };
})();
