// The on-screen controls of a touch screen. Each game button holds down a key of the keyboard while a finger
// is on it: the page sends the key events a keyboard would, so the game gets the same key bytes by the same
// road (SDL's keyboard handler, the set-1 table). A finger that slides across the pad presses what is under
// it; several fingers hold several keys. On a text screen a tap on the picture or the page goes on, as a key
// does. The controls hide at a key or a gamepad button and come back at the next touch.
'use strict';
(() => {
  // The key each control holds, as the browser describes it: its position (SDL reads the position), the
  // key it gives and its old key number.
  const KEYS = {
    left: ['ArrowLeft', 'ArrowLeft', 37],
    right: ['ArrowRight', 'ArrowRight', 39],
    jump: ['ArrowUp', 'ArrowUp', 38],
    down: ['ArrowDown', 'ArrowDown', 40],
    'jump-left': ['Numpad7', 'Home', 36],  // keypad 7 and 9, Num Lock off
    'jump-right': ['Numpad9', 'PageUp', 33],
    fire: ['Space', ' ', 32],
    pause: ['KeyP', 'p', 80],
    detail: ['KeyD', 'd', 68],
    darker: ['Minus', '-', 189],
    brighter: ['Equal', '=', 187],
    screenshot: ['F12', 'F12', 123],
    go_on: ['Enter', 'Enter', 13],
  };
  const REPEAT_DELAY_MS = 500, REPEAT_EVERY_MS = 33;  // a keyboard's typematic

  const root = document.documentElement;
  const controls = document.getElementById('touch');
  const heldBy = new Map();      // finger -> the control it holds
  const holders = new Map();     // control -> how many fingers hold it
  let repeating = null, repeatTimer = 0;

  function send(type, name, repeat) {
    const [code, key, keyCode] = KEYS[name];
    const event = new KeyboardEvent(type, {
      code, key, keyCode, which: keyCode, repeat: Boolean(repeat), bubbles: true, cancelable: true,
      location: code.startsWith('Numpad') ? KeyboardEvent.DOM_KEY_LOCATION_NUMPAD : 0,
    });
    (document.activeElement || document.body).dispatchEvent(event);
  }

  // Only the key pressed last repeats, as on a keyboard; letting it go stops the repeat.
  function startRepeat(name) {
    clearTimeout(repeatTimer);
    repeating = name;
    const again = () => {
      send('keydown', name, true);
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
    send('keydown', name);
    startRepeat(name);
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
    send('keyup', name);
  }

  function releaseAll() {
    for (const button of heldBy.values()) release(button);
    heldBy.clear();
  }

  function controlAt(x, y) {
    const under = document.elementFromPoint(x, y);
    return under && under.closest ? under.closest('#touch button[data-key]') : null;
  }

  // The game shows a text screen (not the 320 x 200 picture).
  function textScreen() {
    return typeof Module !== 'undefined' && Module._zm_text_screen_shown && Module._zm_text_screen_shown() !== 0;
  }

  function show(shown) {
    if (root.classList.contains('touch-shown') === shown) return;
    if (!shown) releaseAll();
    root.classList.toggle('touch-shown', shown);
    if (shown) watchPads();
  }

  function touchStart(e) {
    show(true);
    for (const t of e.changedTouches) {
      const button = controlAt(t.clientX, t.clientY);
      if (button) {
        e.preventDefault();  // no mouse events, no zoom, no selection
        heldBy.set(t.identifier, button);
        press(button);
      } else if (t.target.closest && t.target.closest('#touch button, #fullscreen, #ended')) {
        // the page's own buttons (full screen) act on their click
      } else if (textScreen()) {
        e.preventDefault();
        // Down and up a moment apart, as a finger's tap is.
        send('keydown', 'go_on');
        setTimeout(() => send('keyup', 'go_on'), 80);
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
    for (const t of e.changedTouches) {
      const button = heldBy.get(t.identifier);
      if (!button) continue;
      e.preventDefault();
      heldBy.delete(t.identifier);
      release(button);
    }
  }

  // Browsers start sound only at a gesture, and a touch is one when the finger lifts.
  function startSound() {
    const sdl = typeof Module !== 'undefined' && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }

  // A gamepad in use hides the controls; the browser tells of a button only when asked.
  let padTimer = 0;
  function watchPads() {
    if (padTimer || !navigator.getGamepads) return;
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
  document.addEventListener('touchend', startSound, true);
  document.addEventListener('pointerup', startSound, true);
  // A key from a keyboard (not one of ours) hides the controls.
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
