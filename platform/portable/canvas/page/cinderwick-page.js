// cinderwick-page.js -- the page's side of the program: its messages, the key buttons, and the end
'use strict';

var Module = {
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  onRuntimeInitialized: function() {
    document.getElementById('cw-status').textContent = '';
  },
  // The program left its main loop (Escape, or its window closed): the page stops and says so.
  onExit: function(code) {
    document.getElementById('cw-desktop').hidden = true;
    document.getElementById('cw-ended').hidden = false;
    document.getElementById('cw-status').textContent = 'ended (' + code + ')';
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
  },
  onAbort: function(what) {
    document.getElementById('cw-status').textContent = 'stopped: ' + what;
  },
};

// The keys the browser may keep for itself (F11, F12, Escape in full screen) as buttons: each
// gives the fire window the key, as if it had been pressed there.
function cwPressKey(code) {
  var canvas = document.querySelector('#cw-desktop canvas');
  if (!canvas) return;
  canvas.focus({preventScroll: true});
  ['keydown', 'keyup'].forEach(function(type) {
    canvas.dispatchEvent(new KeyboardEvent(type, {key: code, code: code, bubbles: true}));
  });
}

document.querySelectorAll('#cw-bar button[data-code]').forEach(function(button) {
  button.addEventListener('click', function() { cwPressKey(button.dataset.code); });
});
document.getElementById('cw-again').addEventListener('click', function() {
  window.location.reload();
});
