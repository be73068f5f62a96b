// The page around the game: full screen, the corner buttons and notes beside the picture, the question
// before the setup screen, rest while the page is hidden, and a new build taken up at the next start.
'use strict';
(() => {
  const root = document.documentElement;
  const canvas = document.getElementById('canvas');
  const byId = (id) => document.getElementById(id);

  // The picture's place: the canvas itself on a touch screen's layout, else the 4:3 picture SDL centres in
  // a canvas that fills the page.
  function pictureRect() {
    if (root.classList.contains('touch-shown')) return canvas.getBoundingClientRect();
    const w = innerWidth, h = innerHeight;
    const pw = Math.min(w, h * 4 / 3), ph = Math.min(h, w * 3 / 4);
    const left = (w - pw) / 2, top = (h - ph) / 2;
    return {left, top, right: left + pw, bottom: top + ph, width: pw, height: ph};
  }

  // Full screen holds the page's controls with the picture; its buttons and the game's key toggle the same
  // one. It turns a phone on its side where the browser lets a page ask for that.
  function toggleFullscreen() {
    const game = byId('game');
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (game.requestFullscreen) {
      game.requestFullscreen({navigationUI: 'hide'})
          .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
          .catch(() => {});
    }
    canvas.focus();
  }
  byId('fullscreen').addEventListener('click', toggleFullscreen);
  byId('touch-fullscreen').addEventListener('click', toggleFullscreen);

  // The corner buttons go into the black margin beside or below the picture when there is room for them,
  // and over the picture's corner only when the picture fills the page.
  const GAP = 8;
  function placeCornerButtons() {
    const full = byId('fullscreen'), setup = byId('setup');
    const p = pictureRect();
    const size = full.offsetWidth || 44;
    const side = innerWidth - p.right, below = innerHeight - p.bottom;
    let right = GAP, bottom = GAP, setupRight = GAP + size + GAP, setupBottom = GAP;
    if (side >= size + 2 * GAP) {
      right = setupRight = Math.floor((side - size) / 2);
      setupBottom = bottom + size + GAP;
    } else if (below >= size + 2 * GAP) {
      bottom = setupBottom = Math.floor((below - size) / 2);
    }
    Object.assign(full.style, {right: right + 'px', bottom: bottom + 'px'});
    Object.assign(setup.style, {right: setupRight + 'px', bottom: setupBottom + 'px'});
  }

  // A note for the player beside the picture for a few seconds (a screenshot offered, a new version): in the
  // margin left of it, or below it, never over it while there is a margin.
  const note = byId('note');
  let noteTimer = 0;
  function placeNote() {
    const p = pictureRect();
    const style = {left: GAP + 'px', top: GAP + 'px', right: 'auto', maxWidth: 'none'};
    if (p.left >= 60) {
      style.maxWidth = (p.left - 2 * GAP) + 'px';
    } else if (innerHeight - p.bottom >= 36) {
      style.top = (p.bottom + GAP / 2) + 'px';
      style.right = GAP + 'px';
    } else if (p.top >= 36) {
      style.top = Math.max(0, p.top - 36) + 'px';
      style.right = GAP + 'px';
    }
    Object.assign(note.style, style);
  }
  function say(text, seconds = 4, button = null) {
    clearTimeout(noteTimer);
    note.firstElementChild.textContent = text;
    for (const old of note.querySelectorAll('button')) old.remove();
    if (button) note.appendChild(button);
    note.style.display = 'block';
    placeNote();
    if (seconds) noteTimer = setTimeout(() => { note.style.display = 'none'; }, seconds * 1000);
  }

  function place() {
    placeCornerButtons();
    if (note.style.display === 'block') placeNote();
  }
  requestAnimationFrame(place);  // once the style sheets are in
  window.addEventListener('resize', place);
  document.addEventListener('fullscreenchange', place);

  // Setup during a game asks first, the game held until the player chooses.
  const ask = byId('ask');
  const asking = () => ask.style.display === 'flex';
  function toSetup() {
    location.href = location.pathname + '?setup';
  }
  function askSetup() {
    if (!zmBridge.running()) {
      toSetup();
      return;
    }
    zmBridge.hold('asked', true);
    ask.style.display = 'flex';
    byId('ask-back').focus();
  }
  function backToGame() {
    ask.style.display = 'none';
    zmBridge.hold('asked', false);
    canvas.focus();
  }
  byId('setup').addEventListener('click', askSetup);
  byId('touch-setup').addEventListener('click', askSetup);
  byId('ask-setup').addEventListener('click', toSetup);
  byId('ask-back').addEventListener('click', backToGame);
  // The question's keys are its own, never the game's; Escape goes back to the game.
  const askKeys = (e) => {
    if (!asking() || !e.isTrusted) return;
    e.stopImmediatePropagation();
    if (e.type === 'keydown' && e.key === 'Escape') backToGame();
  };
  window.addEventListener('keydown', askKeys, true);
  window.addEventListener('keyup', askKeys, true);

  // The setup screen left for play: a reload plays, not the setup screen again.
  root.classList.toggle('setup-screen', zmBridge.onSetupScreen());
  zmBridge.whenSetupLeft(() => {
    root.classList.remove('setup-screen');
    history.replaceState(history.state, '', location.pathname + location.hash);
  });

  // A hidden page holds the game: no frame goes by and the sound rests until it is seen again.
  const hidden = () => zmBridge.hold('hidden', document.hidden);
  document.addEventListener('visibilitychange', hidden);
  hidden();

  zmBridge.pageCalls(toggleFullscreen, (text) => say(text));

  // The page's files are kept for play without a network (sw.js). Each visit asks whether there is a new
  // build; one that came while the game was played is offered, and one that came the visit before takes
  // over at this start (once, with a reload), before the game has got far.
  if ('serviceWorker' in navigator) {
    const workers = navigator.serviceWorker;
    let takingOver = false;
    const takeOver = (worker) => {
      if (takingOver) return;
      takingOver = true;
      worker.postMessage('take over');
    };
    workers.addEventListener('controllerchange', () => { if (takingOver) location.reload(); });
    const offer = (worker) => {
      const reload = document.createElement('button');
      reload.type = 'button';
      reload.textContent = 'Reload';
      reload.addEventListener('click', () => takeOver(worker));
      say('A new version is ready.', 0, reload);
    };
    const watch = (registration) => {
      if (registration.waiting && registration.active) {
        takeOver(registration.waiting);
        return;
      }
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' && workers.controller) offer(worker);
        });
      });
    };
    workers.getRegistration().then((r) => r && r.waiting && r.active && takeOver(r.waiting)).catch(() => {});
    window.addEventListener('load', () => workers.register('sw.js')
        .then((registration) => {
          watch(registration);
          if (registration.active && !takingOver) return registration.update();
        }).catch(() => {}));
  }
})();
