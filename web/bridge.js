// The page's side of the bridge to the game (src/platform/web/page_bridge.cpp is the game's side): every value
// and call that crosses between the page's script and the game's C++ is named here, and the page's other
// scripts (index.html, touch.js) reach the game only through it.
'use strict';
const zmBridge = (() => {
  // The game, once it runs; calls before that do nothing.
  function game() {
    return typeof Module !== 'undefined' && Module.calledRun && Module._zm_touch_key ? Module : null;
  }
  const module = () => (typeof Module !== 'undefined' ? Module : {});
  // The page's sound, once there is one: its own worklet's, or SDL's where the browser has no worklets.
  function sound() {
    const m = module();
    return m.zmSound && m.zmSound.context || m.SDL2 && m.SDL2.audioContext || null;
  }

  // The page's own sound starts at the player's first touch or key, as browsers let it: an audio context
  // made before that would only be held back (and the browser would warn of it).
  //   zmSound         set by the game when it opens its sound: {open, fill(frames)}; the page adds the
  //                   context and the worklet's node (web/sound-worklet.js), whose asks it answers with fill
  //   zmStartSound    the game's sound opened: made at once if the player has already touched or pressed a key
  function makeSound(own) {
    const context = own.context = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
    context.audioWorklet.addModule('sound-worklet.js').then(() => {
      const node = new AudioWorkletNode(context, 'zmarlo-sound',
                                        {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
      node.port.onmessage = (e) => {
        let samples = null;
        try {
          if (own.open && own.fill) samples = own.fill(e.data);
        } catch (ended) {}  // the game has stopped
        samples = samples || new Float32Array(e.data);
        node.port.postMessage(samples, [samples.buffer]);
      };
      node.connect(context.destination);
      own.node = node;
    }).catch(() => {});
    if (holds.size || module().zmSoundResting) context.suspend().catch(() => {});
  }

  // Why the page holds the game (hidden, a question up); the sound it stopped for that.
  const holds = new Set();
  const setupLeft = [];
  let soundHeld = false;
  // On the setup screen, from a start at ?setup until it is left for play.
  let setupScreen = new URLSearchParams(location.search).has('setup');

  return {
    running: () => Boolean(game()),

    // What the page sets for the game, on the Module before it starts:
    //   zmWebglOnCpu    the browser would draw WebGL on the CPU: the game puts its pictures into a 2D canvas
    //                   itself (asked while the module downloads)
    //   zmKeepSettings  copies the settings folder into the browser's storage (IndexedDB); the game calls it
    //                   each time it has written its settings
    install(module, webglOnCpu) {
      module.zmWebglOnCpu = webglOnCpu;
      // One copy at a time: a write while one is on its way is copied once it is done.
      let copying = false, again = false;
      const keep = () => {
        if (typeof FS === 'undefined' || !FS.syncfs) return;
        if (copying) {
          again = true;
          return;
        }
        copying = true;
        FS.syncfs(false, () => {
          copying = false;
          if (again) {
            again = false;
            keep();
          }
        });
      };
      module.zmKeepSettings = keep;
      module.zmStartSound = () => {
        if (navigator.userActivation && navigator.userActivation.hasBeenActive) zmBridge.startSound();
      };
      module.zmSetupLeft = () => {
        setupScreen = false;
        for (const f of setupLeft) f();
      };
    },

    //   zmHeld          the game waits and draws nothing while the page holds it (zmWhenFree: its waits,
    //                   let go when the page frees it); the sound rests as long
    hold(why, on) {
      if (on) holds.add(why);
      else holds.delete(why);
      const m = module();
      const held = holds.size > 0;
      if (Boolean(m.zmHeld) === held) return;
      m.zmHeld = held;
      const context = sound();
      if (held && context && context.state === 'running') {
        soundHeld = true;
        context.suspend().catch(() => {});
      } else if (!held) {
        if (soundHeld && context && !m.zmSoundResting) context.resume().catch(() => {});
        soundHeld = false;
        const waiting = m.zmWhenFree || [];
        m.zmWhenFree = [];
        for (const go of waiting) go();
      }
    },
    held: () => holds.size > 0,

    //   zmSetupLeft     the setup screen was left for play
    onSetupScreen: () => setupScreen,
    whenSetupLeft(f) {
      setupLeft.push(f);
    },
    //   zmFullscreen    the game's full screen key: the page's full screen
    //   zmSaid          a short note for the player beside the picture
    pageCalls(fullscreen, say) {
      module().zmFullscreen = fullscreen;
      module().zmSaid = say;
    },

    //   zmPadSeen       a gamepad has shown itself (at its first press): the game may take the pads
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
      const own = module().zmSound;
      if (own && own.open && !own.context) {
        makeSound(own);
        return;
      }
      const context = sound();
      if (context && context.state === 'suspended' && !module().zmSoundResting && !holds.size) {
        context.resume().catch(() => {});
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
