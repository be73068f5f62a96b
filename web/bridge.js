// The page's side of the bridge to the game (src/platform/web/page_bridge.cpp is the game's side): every value
// and call that crosses between the page's script and the game's C++ is named here, and the page's other
// scripts (index.html, touch.js) reach the game only through it.
'use strict';
const zmBridge = (() => {
  // The game, once it runs; calls before that do nothing.
  function game() {
    return typeof Module !== 'undefined' && Module.calledRun && Module._zm_touch_key ? Module : null;
  }

  return {
    running: () => Boolean(game()),

    // What the page sets for the game, on the Module before it starts:
    //   zmWebglOnCpu    the browser would draw WebGL on the CPU: the game puts its pictures into a 2D canvas
    //                   itself (asked while the module downloads)
    //   zmKeepSettings  copies the settings folder into the browser's storage (IndexedDB); the game calls it
    //                   each time it has written its settings
    install(module, webglOnCpu) {
      module.zmWebglOnCpu = webglOnCpu;
      module.zmKeepSettings = () => {
        if (typeof FS !== 'undefined' && FS.syncfs) FS.syncfs(false, () => {});
      };
    },

    //   zmPadSeen       a gamepad has shown itself: the game may take the pads (the page listens for them only
    //                   now and then until one does)
    padSeen() {
      if (typeof Module !== 'undefined') Module.zmPadSeen = true;
    },

    // What the game sets for the page:
    //   zmSoundResting  the game put its sound to rest in a silence; its next sound wakes it
    //   zmCanvas        the 2D context the game draws into (none: SDL's WebGL renderer draws)
    //   zmFrames        {times, count}: the times of the last 4096 pictures shown (performance.now)
    //   zmActions       the game's actions by name (as the settings name them: left, jump_left, fire, ...)
    //                   and go_on, each with the set-1 key byte the game reads for it (from _zm_hand_actions)
    // Browsers start sound only at a gesture. A sound the game put to rest stays resting.
    startSound() {
      const sdl = typeof Module !== 'undefined' && Module.SDL2;
      if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended' && !Module.zmSoundResting) {
        sdl.audioContext.resume().catch(() => {});
      }
    },

    // What the page calls in the game:
    //   _zm_touch_key(make, extended, down)  a key byte down (again: a repeat) or up, as the game's own key
    //   _zm_touch_screenshot()               the picture as shown now, offered as a download
    //   _zm_text_screen_shown()              the game shows a text screen, not the 320 x 200 picture
    //   _zm_hand_actions()                   fills zmActions
    // A control's key down or up by the name of its action; false when the game has no such action.
    key(action, down) {
      const g = game();
      if (!g) return false;
      if (!g.zmActions) g._zm_hand_actions();
      const make = g.zmActions[action];
      if (!make) return false;
      g._zm_touch_key(make, 0, down ? 1 : 0);
      return true;
    },
    screenshot() {
      const g = game();
      if (g) g._zm_touch_screenshot();
    },
    textScreenShown() {
      const g = game();
      return Boolean(g && g._zm_text_screen_shown() !== 0);
    },
  };
})();
