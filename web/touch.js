// The on-screen controls of a touch screen. Each game button holds down one of the game's own keys while a
// finger is on it: the button names the game's action, the game tells the key byte it reads for it, and the
// page hands that byte back (bridge.js), where the host's key has already become the game's, so a control
// does what its action does whatever keys the keyboard uses. A finger that slides across the pad presses
// what is under it; several fingers hold several keys. On a text screen a tap on the picture or the page
// goes on, as a key does. On the setup screen the pad's arrows move, Fire is Enter and Escape goes back. The
// controls hide at a key or a gamepad button and come back at the next touch.
'use strict';
(() => {
  const REPEAT_DELAY_MS = 500, REPEAT_EVERY_MS = 33;  // a keyboard's typematic

  const root = document.documentElement;
  const controls = document.getElementById('touch');
  const heldBy = new Map();      // finger -> the control it holds
  const holders = new Map();     // control -> how many fingers hold it
  let repeating = null, repeatTimer = 0;

  // A press or each repeat sends the make code again, as a keyboard does; a release the break code. Touches
  // before the game runs press nothing.
  function send(down, name) {
    zmBridge.key(name === 'fire' && zmBridge.onSetupScreen() ? 'go_on' : name, down);
  }

  // Only the key pressed last repeats, as on a keyboard; letting it go stops the repeat.
  function startRepeat(name) {
    clearTimeout(repeatTimer);
    repeating = name;
    const again = () => {
      send(true, name);
      repeatTimer = setTimeout(again, REPEAT_EVERY_MS);
    };
    repeatTimer = setTimeout(again, REPEAT_DELAY_MS);
  }

  function press(button) {
    const name = button.dataset.key;
    const count = holders.get(button) || 0;
    holders.set(button, count + 1);
    button.classList.add('held');
    if (count) return;
    // The screenshot is the page's, not the game's: the picture as shown now, offered as a download.
    if (name === 'screenshot') {
      zmBridge.screenshot();
      return;
    }
    send(true, name);
    // The pad and Fire repeat while held; a soft key of the row is pressed once.
    if (!button.closest('#row')) startRepeat(name);
  }

  function release(button) {
    const count = (holders.get(button) || 1) - 1;
    if (count) {
      holders.set(button, count);
      return;
    }
    holders.delete(button);
    button.classList.remove('held');
    const name = button.dataset.key;
    if (repeating === name) {
      clearTimeout(repeatTimer);
      repeating = null;
    }
    if (name !== 'screenshot') send(false, name);
  }

  function releaseAll() {
    for (const button of heldBy.values()) release(button);
    heldBy.clear();
  }

  function controlAt(x, y) {
    const under = document.elementFromPoint(x, y);
    return under && under.closest ? under.closest('#touch button[data-key]') : null;
  }

  function show(shown) {
    if (root.classList.contains('touch-shown') === shown) return;
    if (!shown) releaseAll();
    root.classList.toggle('touch-shown', shown);
    if (shown) watchPads();
  }

  // A control held for a moment shows its name, until the finger lifts.
  let naming = 0, named = null;
  function nameLater(button) {
    clearTimeout(naming);
    naming = setTimeout(() => {
      named = button;
      button.classList.add('named');
    }, 600);
  }
  function unname() {
    clearTimeout(naming);
    if (named) named.classList.remove('named');
    named = null;
  }

  function touchStart(e) {
    show(true);
    for (const t of e.changedTouches) {
      const control = t.target.closest && t.target.closest('#touch button');
      if (control) nameLater(control);
      const button = controlAt(t.clientX, t.clientY);
      if (button) {
        e.preventDefault();  // no mouse events, no zoom, no selection
        heldBy.set(t.identifier, button);
        press(button);
      } else if (t.target.closest && t.target.closest('button, #ended, #ask, #note')) {
        // the page's own buttons (full screen, setup, a question's) act on their click
      } else if (zmBridge.textScreenShown()) {
        e.preventDefault();
        // Down and up a moment apart, as a finger's tap is.
        send(true, 'go_on');
        setTimeout(() => send(false, 'go_on'), 80);
      }
    }
  }

  function touchMove(e) {
    for (const t of e.changedTouches) {
      if (!heldBy.has(t.identifier)) continue;
      e.preventDefault();
      const was = heldBy.get(t.identifier);
      const now = controlAt(t.clientX, t.clientY);
      // A finger slides across the pad from one direction to the next; off the pad it keeps what it held.
      if (!now || now === was || now.parentElement !== was.parentElement) continue;
      heldBy.set(t.identifier, now);
      press(now);
      release(was);
    }
  }

  function touchEnd(e) {
    unname();
    for (const t of e.changedTouches) {
      const button = heldBy.get(t.identifier);
      if (!button) continue;
      e.preventDefault();
      heldBy.delete(t.identifier);
      release(button);
    }
  }

  // The browser tells of a pad at the first press of its buttons; until then nothing asks it for its pads
  // (which would have it look for them 60 times a second). Once one has shown itself, the game takes the
  // pads (zmBridge.padSeen).
  let padSeen = false;
  function padFound() {
    if (padSeen) return;
    padSeen = true;
    zmBridge.padSeen();
    show(false);  // a pad's button was pressed
  }
  if (navigator.getGamepads) window.addEventListener('gamepadconnected', padFound);

  // A gamepad in use hides the controls; the browser tells of a button only when asked.
  let padTimer = 0;
  function watchPads() {
    if (padTimer || !padSeen) return;
    padTimer = setInterval(() => {
      if (!root.classList.contains('touch-shown')) {
        clearInterval(padTimer);
        padTimer = 0;
        return;
      }
      for (const pad of navigator.getGamepads()) {
        if (pad && pad.buttons.some((b) => b.pressed)) show(false);
      }
    }, 250);
  }

  const options = {passive: false, capture: true};
  document.addEventListener('touchstart', touchStart, options);
  document.addEventListener('touchmove', touchMove, options);
  document.addEventListener('touchend', touchEnd, options);
  document.addEventListener('touchcancel', touchEnd, options);
  // Browsers start sound only at a gesture, and a touch is one when the finger lifts.
  document.addEventListener('touchend', zmBridge.startSound, true);
  document.addEventListener('pointerup', zmBridge.startSound, true);
  window.addEventListener('keydown', zmBridge.startSound, true);
  // A key from a keyboard hides the controls (the page itself sends no key events).
  window.addEventListener('keydown', (e) => { if (e.isTrusted) show(false); }, true);
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseAll(); });
  // No menu and no selection on a long press.
  const onTouchScreen = (e) => { if (root.classList.contains('touch')) e.preventDefault(); };
  document.addEventListener('contextmenu', onTouchScreen);
  document.addEventListener('selectstart', onTouchScreen);

  // A screen that can be touched gets the controls' layout; they show from the start.
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
    root.classList.add('touch');
    show(true);
  }
})();
