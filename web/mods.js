// The page's mods: the ones the game carries (/data/mods) and the player's own, added from a zip and kept in
// the browser's storage (an IndexedDB file system mounted on the player's mods folder, where the game looks
// for them as it does on a desktop). A "Mods" button beside Setup, and one on the end page, open a panel that
// lists them, plays one (?mod=NAME, handed to the game as --mod NAME), adds a zip chosen or dropped on the
// page, and removes an added one. The zip is read here: only the game's own file names and mod.conf are
// written, and nothing at all when the zip is refused.
'use strict';
const zmMods = (() => {
  const FOLDER = '/home/web_user/.local/share/zmarlo/mods';
  const SHIPPED = '/data/mods';
  // The files a mod can replace, as the game names them.
  const GAME_FILES = ['zmarlo.gmp', 'zmarlo.pal', 'dr2.vsp', 'drols.vsp', 'girls.vsp', 'nakes.vsp', 'simmers.vsp',
                      'zmmisc.vsp', 'dash.pcx', 'fire.pcx', 'zmrlo.pcx', 'zmrlo.fls', 'expl.voc', 'fried.voc',
                      'ghit.voc', 'ric1.voc'];
  // A mod is at most the whole of the game's data many times over; a zip past these is no mod.
  const MOST_ENTRIES = 1000;
  const MOST_BYTES = 64 << 20;
  const MiB = 1 << 20;

  // A mod's name as a folder and an address carry it: letters, digits, - _ and dots inside.
  function plainName(text) {
    return String(text).replace(/[^A-Za-z0-9._-]+/g, '-').replace(/-{2,}/g, '-')
        .replace(/^[-.]+|[-.]+$/g, '').slice(0, 40).replace(/[-.]+$/, '');
  }

  // The mod the address asks for; a name that is not plain is ignored (it would be a path to the game).
  function chosen() {
    const asked = new URLSearchParams(location.search).get('mod');
    return asked && plainName(asked) === asked ? asked : '';
  }

  class Refusal extends Error {}

  // ---- The zip ----

  let crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Int32Array(256);
      for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c;
      }
    }
    let c = -1;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }

  // An entry's bytes, inflated no further than the size the zip declares for it.
  async function inflate(packed, size) {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const out = new Uint8Array(size);
    let at = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (at + value.length > size) {
        reader.cancel().catch(() => {});
        throw new Refusal('more than it says');
      }
      out.set(value, at);
      at += value.length;
    }
    if (at !== size) throw new Refusal('less than it says');
    return out;
  }

  // Where an entry goes inside the mod: its path's parts, or a refusal for a path that would leave the folder.
  function pathParts(name) {
    const path = name.replace(/\\/g, '/');
    if (path.includes('\0') || path.startsWith('/') || /^[A-Za-z]:/.test(path) ||
        path.split('/').includes('..')) {
      throw new Refusal(`The zip is refused: the path "${name.slice(0, 80)}" leaves the mod's folder.`);
    }
    return path.split('/').filter((part) => part && part !== '.');
  }

  // Reads a zip into {name, files: Map(game file name -> bytes), skipped}; throws a Refusal saying why not.
  async function readZip(bytes, zipName) {
    const damaged = (what) => new Refusal(`The zip is damaged (${what}), so nothing was added.`);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u16 = (at) => view.getUint16(at, true), u32 = (at) => view.getUint32(at, true);
    // The end of the central directory, before a comment of up to 64 KiB.
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xFFFF); at--) {
      if (u32(at) === 0x06054B50) {
        end = at;
        break;
      }
    }
    if (end < 0) throw new Refusal('That is not a zip file (or it is damaged), so nothing was added.');
    const count = u16(end + 10), dirSize = u32(end + 12), dirAt = u32(end + 16);
    if (u16(end + 4) !== 0 || u16(end + 6) !== 0) throw damaged('it is split over several disks');
    if (count === 0xFFFF || dirAt === 0xFFFFFFFF) throw new Refusal('The zip is too large for a mod.');
    if (count > MOST_ENTRIES) throw new Refusal(`The zip holds ${count} files; a mod has at most ${MOST_ENTRIES}.`);
    if (dirAt + dirSize > end) throw damaged('its list of files is cut');

    const utf8 = new TextDecoder();
    const entries = [];
    for (let i = 0, at = dirAt; i < count; i++) {
      if (at + 46 > end || u32(at) !== 0x02014B50) throw damaged('its list of files is cut');
      const nameLength = u16(at + 28), next = at + 46 + nameLength + u16(at + 30) + u16(at + 32);
      if (next > end) throw damaged('its list of files is cut');
      const name = utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength));
      entries.push({name, parts: pathParts(name), flags: u16(at + 8), method: u16(at + 10), crc: u32(at + 16),
                    packedSize: u32(at + 20), size: u32(at + 24), local: u32(at + 42), folder: name.endsWith('/')});
      at = next;
    }

    // The mod's name: the zip's one top folder when everything is in it, else the zip's own name. What a
    // Mac adds beside the files (__MACOSX) is neither.
    const kept = entries.filter((e) => e.parts.length && e.parts[0] !== '__MACOSX');
    const top = kept.length && kept[0].parts[0];
    const inOneFolder = kept.length > 0 && kept.every((e) => e.parts[0] === top && (e.folder || e.parts.length > 1));
    const name = plainName(inOneFolder ? top : zipName.replace(/\.zip$/i, ''));
    if (!name) throw new Refusal('The zip\'s name gives the mod no name: call it after the mod, as in "mylevel.zip".');

    // Only the game's files and mod.conf, at the mod's top, are written; any other file is left out.
    const wanted = new Map();
    let skipped = 0, total = 0;
    for (const e of kept) {
      if (e.folder) continue;
      const parts = inOneFolder ? e.parts.slice(1) : e.parts;
      const file = parts.length === 1 ? parts[0].toLowerCase() : '';
      if (!GAME_FILES.includes(file) && file !== 'mod.conf') {
        skipped++;
        continue;
      }
      if (wanted.has(file)) throw new Refusal(`The zip holds ${file} twice, so nothing was added.`);
      if (e.flags & 1) throw new Refusal(`The zip's ${file} is locked with a password, so nothing was added.`);
      if (e.method !== 0 && e.method !== 8) {
        throw new Refusal(`The zip's ${file} is packed in a way the page cannot read (method ${e.method}); ` +
                          'pack it again as a plain zip.');
      }
      total += e.size;
      if (total > MOST_BYTES) {
        throw new Refusal(`The zip's files come to more than ${MOST_BYTES / MiB} MiB; a mod is smaller.`);
      }
      wanted.set(file, e);
    }
    if (![...wanted.keys()].some((f) => GAME_FILES.includes(f))) {
      throw new Refusal('The zip holds none of the game\'s files (zmarlo.gmp, zmarlo.pal, the .vsp sprite banks, ' +
                        'the .pcx pictures, zmrlo.fls, the .voc sounds), so it is no mod.');
    }

    const files = new Map();
    for (const [file, e] of wanted) {
      const at = e.local;
      if (at + 30 > bytes.length || u32(at) !== 0x04034B50) throw damaged(`${file} is not where its list says`);
      const from = at + 30 + u16(at + 26) + u16(at + 28);
      if (from + e.packedSize > bytes.length) throw damaged(`${file} is cut`);
      const packed = bytes.subarray(from, from + e.packedSize);
      let data;
      if (e.method === 0) {
        if (e.packedSize !== e.size) throw damaged(`${file} has two sizes`);
        data = packed;
      } else {
        try {
          data = await inflate(packed, e.size);
        } catch (why) {
          throw damaged(`${file} does not unpack: ${why.message}`);
        }
      }
      if (crc32(data) !== e.crc) throw damaged(`${file} does not match its checksum`);
      files.set(file, data);
    }
    return {name, files, skipped};
  }

  // ---- The mods in the game's file system ----

  function fsReady() {
    return typeof FS !== 'undefined' && typeof Module !== 'undefined' && Module.calledRun;
  }

  function isFolder(path) {
    try {
      return FS.isDir(FS.stat(path).mode);
    } catch (e) {
      return false;
    }
  }

  // NAME = VALUE lines, # starts a comment; the words a list shows (as the game reads them).
  function readConf(path) {
    const said = {};
    try {
      const text = FS.readFile(path, {encoding: 'utf8'});
      if (text.length > 65536) return said;
      for (let line of text.replace(/^\uFEFF/, '').split('\n')) {
        line = line.split('#')[0];
        const eq = line.indexOf('=');
        if (eq < 0) continue;
        const key = line.slice(0, eq).trim();
        if (key === 'title' || key === 'author' || key === 'description') {
          said[key] = line.slice(eq + 1).trim().replace(/[\x00-\x1F\x7F]/g, ' ').slice(0, 120);
        }
      }
    } catch (e) {}
    return said;
  }

  // The mods the game finds, in its order: the game's own folder first; of two of one name, the first.
  function listMods() {
    const mods = [];
    for (const [place, added] of [[SHIPPED, false], [FOLDER, true]]) {
      let names = [];
      try {
        names = FS.readdir(place).filter((n) => n !== '.' && n !== '..').sort();
      } catch (e) {}
      for (const name of names) {
        const folder = place + '/' + name;
        if (!isFolder(folder) || mods.some((m) => m.name === name)) continue;
        const files = GAME_FILES.filter((f) => FS.analyzePath(folder + '/' + f).exists);
        if (files.length) mods.push({name, folder, added, files, ...readConf(folder + '/mod.conf')});
      }
    }
    return mods;
  }

  function removeTree(path) {
    if (!FS.analyzePath(path).exists) return;
    if (isFolder(path)) {
      for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') removeTree(path + '/' + name);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // The player's mods folder copied into the browser's storage; the game's other folders are not touched.
  let keeping = Promise.resolve();
  function keep() {
    keeping = keeping.then(() => new Promise((resolve, reject) => {
      const mount = FS.lookupPath(FOLDER).node.mount;
      mount.type.syncfs(mount, false, (error) => (error ? reject(error) : resolve()));
    }));
    return keeping;
  }

  // ---- The panel ----

  const STYLE = `
    #mods-open { position: fixed; right: 120px; bottom: 8px; box-sizing: border-box; min-width: 44px; height: 44px;
                 padding: 0 8px; font: bold 11px/1 sans-serif; color: #aaa; background: #000;
                 border: 1px solid #888; border-radius: 3px; cursor: pointer; }
    #mods-open:hover, #mods-open:focus-visible { color: #fff; border-color: #fff; }
    /* A touch screen has its own Mods: beside Setup's question in play, in Setup's place on the setup screen. */
    :fullscreen #mods-open, html.touch-shown #mods-open { display: none; }
    #mods { width: min(40em, 92vw); max-height: 88vh; box-sizing: border-box; padding: 12px 16px; color: #ccc;
            background: #111; border: 1px solid #666; border-radius: 4px; font: 15px/1.4 monospace; }
    #mods::backdrop { background: #000a; }
    #mods h2 { margin: 0 0 8px; font-size: 18px; }
    #mods ul { list-style: none; margin: 0; padding: 0; }
    #mods li { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 8px; padding: 8px 0;
               border-top: 1px solid #333; }
    #mods .about { flex: 1 1 16em; min-width: 0; overflow-wrap: anywhere; }
    #mods .about small { display: block; color: #888; }
    #mods button { min-height: 44px; min-width: 44px; padding: 4px 14px; font: inherit; color: #ddd; background: #333;
                   border: 1px solid #777; border-radius: 3px; cursor: pointer; }
    #mods button:focus-visible { outline: 2px solid #fff; }
    #mods .bar { display: flex; flex-wrap: wrap; gap: 8px; margin-top: 10px; }
    #mods-said { min-height: 1.4em; margin: 10px 0 0; white-space: pre-wrap; }
    #mods-said.refused { color: #f88; }
    html.mods-drop #mods { outline: 3px dashed #8c8; }`;

  let panel, list, said, picker, opener;

  function say(text, refused) {
    said.textContent = text;
    said.classList.toggle('refused', Boolean(refused));
  }

  function button(text, label, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    if (label) b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    return b;
  }

  function play(name) {
    // The mod's files are in the browser's storage before the page goes.
    const address = location.pathname + (name ? '?mod=' + encodeURIComponent(name) : '');
    keeping.catch(() => {}).then(() => { location.href = address; });
  }

  function render() {
    list.replaceChildren();
    if (!fsReady()) {
      const li = document.createElement('li');
      li.textContent = 'The game is still loading…';
      list.append(li);
      setTimeout(() => panel.open && render(), 300);
      return;
    }
    const now = chosen();
    const entry = (title, lines, name, added) => {
      // Two mods may share a title: a button's name says which folder it acts on.
      const called = name && name !== title ? `${title} (${name})` : title;
      const li = document.createElement('li');
      const about = document.createElement('div');
      about.className = 'about';
      const head = document.createElement('strong');
      head.textContent = title + (name === now ? ' (playing)' : '');
      about.append(head);
      for (const text of lines.filter(Boolean)) {
        const line = document.createElement('small');
        line.textContent = text;
        about.append(line);
      }
      li.append(about, button('Play', 'Play ' + called, () => play(name)));
      if (added) li.append(button('Remove', 'Remove ' + called, () => remove(name, called)));
      if (name === now) li.setAttribute('aria-current', 'true');
      if (name) li.dataset.mod = name;
      list.append(li);
    };
    entry('The game\'s own level', ['No mod (or the one the setup screen chose).'], '', false);
    for (const m of listMods()) {
      const where = m.added ? 'added by you' : 'comes with the game';
      entry(m.title || m.name, [m.author && 'by ' + m.author, m.description,
                                `${m.name}: ${where}; ${m.files.join(', ')}`], m.name, m.added);
    }
  }

  function whenReady() {
    return new Promise((resolve) => {
      const look = () => (fsReady() ? resolve() : setTimeout(look, 100));
      look();
    });
  }

  async function add(file) {
    if (!file) return;
    say(`Reading ${file.name}…`);
    try {
      if (file.size > MOST_BYTES) {
        throw new Refusal(`${file.name} is larger than ${MOST_BYTES / MiB} MiB; a mod is smaller.`);
      }
      const mod = await readZip(new Uint8Array(await file.arrayBuffer()), file.name);
      await whenReady();
      if (isFolder(SHIPPED + '/' + mod.name)) {
        throw new Refusal(`The game comes with a mod called "${mod.name}" already: rename the zip (or its folder).`);
      }
      const folder = FOLDER + '/' + mod.name;
      const replaced = isFolder(folder);
      try {
        removeTree(folder);
        FS.mkdirTree(folder);
        for (const [name, data] of mod.files) FS.writeFile(folder + '/' + name, data);
      } catch (why) {
        try { removeTree(folder); } catch (e) {}
        throw new Refusal(`The mod could not be written (${why.message || why}).`);
      }
      try {
        await keep();
      } catch (why) {
        throw new Refusal(`"${mod.name}" is here until the page closes: the browser would not keep it ` +
                          `(${why.message || why}).`);
      }
      const count = mod.files.size;
      say(`${replaced ? 'Replaced' : 'Added'} "${mod.name}": ${count} file${count === 1 ? '' : 's'}` +
          (mod.skipped ? `, ${mod.skipped} other file${mod.skipped === 1 ? '' : 's'} left out` : '') + '.');
      render();
    } catch (why) {
      say(why instanceof Refusal ? why.message : `${file.name} could not be read (${why.message || why}).`, true);
    }
  }

  async function remove(name, title) {
    try {
      removeTree(FOLDER + '/' + name);
      await keep();
      say(`Removed "${title}".`);
    } catch (why) {
      say(`"${title}" could not be removed (${why.message || why}).`, true);
    }
    render();
  }

  // The game waits while the panel is up: a mod is chosen without losing a life to the nakes meanwhile.
  function open() {
    opener = document.activeElement;
    render();
    if (!panel.open) panel.showModal();
    zmBridge.hold('mods', true);
  }

  // Beside Setup wherever the page has put it: above it in the margin beside the picture, else to its left.
  function place() {
    const setup = document.getElementById('setup');
    const me = document.getElementById('mods-open');
    if (!setup || !me) return;
    const right = parseFloat(setup.style.right) || 0, bottom = parseFloat(setup.style.bottom) || 0;
    const side = (innerWidth - Math.min(innerWidth, innerHeight * 4 / 3)) / 2;
    if (right + setup.offsetWidth <= side && side >= me.offsetWidth + 8) {
      me.style.right = Math.floor((side - me.offsetWidth) / 2) + 'px';
      me.style.bottom = bottom + setup.offsetHeight + 8 + 'px';
    } else {
      me.style.right = right + setup.offsetWidth + 8 + 'px';
      me.style.bottom = bottom + 'px';
    }
  }

  function build() {
    const style = document.createElement('style');
    style.textContent = STYLE;
    document.head.append(style);

    const openButton = button('Mods', '', open);
    openButton.id = 'mods-open';
    openButton.title = 'Play a mod, add one from a zip, remove one';
    // Enter or Space on it opens the panel and is not also the game's key.
    for (const type of ['keydown', 'keyup', 'keypress']) openButton.addEventListener(type, (e) => e.stopPropagation());
    const setup = document.getElementById('setup');
    if (setup) {
      setup.after(openButton);
      new MutationObserver(place).observe(setup, {attributes: true, attributeFilter: ['style']});
      requestAnimationFrame(place);
      window.addEventListener('resize', () => requestAnimationFrame(place));
    } else {
      document.getElementById('game').append(openButton);
    }
    // On a touch screen: Mods beside Setup's question in play, and on the setup screen in Setup's place.
    const askMods = document.getElementById('ask-mods');
    if (askMods) {
      askMods.addEventListener('click', () => {
        document.getElementById('ask-back').click();
        open();
      });
    }
    const touchMods = document.getElementById('touch-mods');
    if (touchMods) touchMods.addEventListener('click', open);
    const again = document.getElementById('again');
    if (again) {
      const more = button('Mods', 'Mods', open);
      more.id = 'ended-mods';
      again.after(more);
    }

    panel = document.createElement('dialog');
    panel.id = 'mods';
    panel.setAttribute('aria-labelledby', 'mods-title');
    const title = document.createElement('h2');
    title.id = 'mods-title';
    title.textContent = 'Mods';
    const help = document.createElement('p');
    help.textContent = 'A mod is a zip of the game\'s files (zmarlo.gmp, the pictures, the sounds…) and, if it ' +
                       'likes, a mod.conf. Add one with the button or drop its zip on the page.';
    list = document.createElement('ul');
    list.setAttribute('aria-label', 'The mods');
    picker = document.createElement('input');
    picker.type = 'file';
    picker.id = 'mods-file';
    picker.accept = '.zip,application/zip';
    picker.hidden = true;
    picker.addEventListener('change', () => {
      const file = picker.files[0];
      picker.value = '';
      add(file);
    });
    said = document.createElement('p');
    said.id = 'mods-said';
    said.setAttribute('role', 'status');
    const bar = document.createElement('div');
    bar.className = 'bar';
    const addButton = button('Add a mod…', 'Add a mod from a zip', () => picker.click());
    addButton.id = 'mods-add';
    bar.append(addButton, button('Close', '', () => panel.close()), picker);
    panel.append(title, help, list, said, bar);
    document.body.append(panel);

    // The keys and touches in the panel are the panel's, not the game's (nor the touch controls').
    for (const type of ['keydown', 'keyup', 'keypress']) panel.addEventListener(type, (e) => e.stopPropagation());
    window.addEventListener('touchstart', (e) => {
      if (e.target.closest && e.target.closest('#mods, #mods-open, #ended-mods, #touch-mods, #ask-mods')) e.stopPropagation();
    }, {capture: true, passive: true});
    panel.addEventListener('close', () => {
      zmBridge.hold('mods', false);
      const shown = opener && document.contains(opener) && opener.offsetParent;
      const back = shown ? opener : document.getElementById('canvas');
      if (back) back.focus();
    });

    // A zip dropped anywhere on the page is added.
    const hasFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
    document.addEventListener('dragover', (e) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
      document.documentElement.classList.add('mods-drop');
    });
    document.addEventListener('dragleave', (e) => {
      if (!e.relatedTarget) document.documentElement.classList.remove('mods-drop');
    });
    document.addEventListener('drop', (e) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      document.documentElement.classList.remove('mods-drop');
      open();
      add(e.dataTransfer.files[0]);
    });
  }

  build();

  return {
    // In preInit, before the storage is read: the player's mods come from it in the same copy as the settings.
    mount() {
      FS.mkdirTree(FOLDER);
      FS.mount(IDBFS, {}, FOLDER);
    },
    // On the Module before it starts: the mod the address asks for; the storage readied meanwhile.
    install(module) {
      const name = chosen();
      if (name) module.arguments = module.arguments.concat(['--mod', name]);
      try {
        const warm = indexedDB.open(FOLDER);
        warm.onsuccess = () => warm.result.close();
      } catch (e) {}
    },
    // The address's part that keeps the mod played (for Play again).
    query() {
      const name = chosen();
      return name ? '?mod=' + encodeURIComponent(name) : '';
    },
  };
})();
