#!/usr/bin/python3
"""Every screen of the page by finger, in headless Chromium with a phone's screen and touch emulated: each
control is a target of at least 44 x 44 px, on the screen, off the picture and (held upright) in the lower
half, at three sizes in each orientation; the manifest has an id, a maskable icon (opaque, the figure inside
the safe circle) and pictures of play held either way, each the size it says; the setup screen is reached from the touch layout, a key bound,
saved and left for play by finger, and the address then no longer asks for the setup screen; with a stand-in
gamepad present the joystick question is answered "N" by finger; Setup in play asks first and the game waits
meanwhile; a hidden page draws nothing, its sound rests, and the game goes on from the same picture after; the console shows no
warning and no error over all of it and a reload. The screenshots are kept in --out."""
import argparse
import os
import shutil
import sys
import tempfile
import time

from PIL import Image

from page_test import PAD_WATCH, SETTINGS_STORED, browser, close, report, serve, shot, wait_for
from phone_test import Phone, into_play, text_screen

SIZES = [(640, 360), (915, 412), (1024, 768), (360, 640), (412, 915), (768, 1024)]

# The settings file as kept in the browser's storage, as text.
SETTINGS_TEXT = SETTINGS_STORED.replace('done(Boolean(get.result))',
                                        'done(get.result ? new TextDecoder().decode(get.result.contents) : null)')

# What the page's visibility did to the pictures shown: each change with the count of pictures then.
VISIBILITY_LOG = '''
window.zmShown = [];
const soundState = () => { const c = Module.zmSound && Module.zmSound.context; return c ? c.state : null; };
document.addEventListener('visibilitychange', () => {
  zmShown.push({state: document.visibilityState, frames: Module.zmFrames ? Module.zmFrames.count : 0,
                at: performance.now()});
  if (document.hidden) setTimeout(() => zmShown.push({state: 'hidden a while', sound: soundState()}), 500);
});
'''

# The manifest's id, its maskable icon (every pixel opaque, nothing but the ground outside the circle of 40% of
# the side around the middle) and its pictures of play (a wide one and a narrow one, as large as they say).
MANIFEST = '''
const done = arguments[arguments.length - 1];
(async () => {
  const manifest = await (await fetch('manifest.webmanifest')).json();
  const pixels = async (src) => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    return {w: bitmap.width, h: bitmap.height, data: c.getImageData(0, 0, bitmap.width, bitmap.height).data};
  };
  const found = [];
  if (!manifest.id) found.push('no id');
  const maskable = manifest.icons.filter((i) => (i.purpose || '').split(' ').includes('maskable'));
  if (!maskable.length) found.push('no maskable icon');
  for (const icon of maskable) {
    const p = await pixels(icon.src);
    const ground = p.data.slice(0, 4).join();
    let clear = 0, outside = 0;
    for (let y = 0; y < p.h; y++) for (let x = 0; x < p.w; x++) {
      const i = 4 * (y * p.w + x);
      if (p.data[i + 3] !== 255) clear++;
      const r = Math.hypot(x + 0.5 - p.w / 2, y + 0.5 - p.h / 2);
      if (r > 0.4 * p.w && p.data.slice(i, i + 4).join() !== ground) outside++;
    }
    if (clear) found.push(`${icon.src}: ${clear} pixels not opaque`);
    if (outside) found.push(`${icon.src}: ${outside} pixels of the figure outside the safe circle`);
    if (`${p.w}x${p.h}` !== icon.sizes) found.push(`${icon.src} is ${p.w}x${p.h}, not ${icon.sizes}`);
  }
  const shots = manifest.screenshots || [];
  for (const factor of ['wide', 'narrow']) {
    const shot = shots.find((s) => s.form_factor === factor);
    if (!shot) { found.push(`no ${factor} picture of play`); continue; }
    const p = await pixels(shot.src);
    if (`${p.w}x${p.h}` !== shot.sizes || (factor === 'wide') !== (p.w > p.h))
      found.push(`${shot.src} is ${p.w}x${p.h}, said ${shot.sizes}, ${factor}`);
  }
  return found;
})().then(done, (e) => done([String(e)]));
'''


def check_sizes(phone, failures):
    """Each control's box at each size: big enough for a finger, on the screen, off the picture."""
    d = phone.driver
    for w, h in SIZES:
        phone.orient((w, h))
        time.sleep(0.3)
        where = f'{w} x {h}'
        l, t, r, b = phone.rect('#canvas')
        if r - l < 200:
            failures.append(f'{where}: the picture is only {r - l:.0f} px wide')
        boxes = d.execute_script(
            'return [...document.querySelectorAll("#touch button")].filter((e) => e.getClientRects().length)'
            '  .map((e) => {'
            '  const r = e.getBoundingClientRect();'
            '  return [e.getAttribute("aria-label"), r.left, r.top, r.right, r.bottom]; })')
        for name, cl, ct, cr, cb in boxes:
            if not name:
                failures.append(f'{where}: a control has no name')
            if cr - cl < 44 or cb - ct < 44:
                failures.append(f'{where}: "{name}" is {cr - cl:.0f} x {cb - ct:.0f}')
            if cl < r and cr > l and ct < b and cb > t:
                failures.append(f'{where}: "{name}" covers the picture')
            if cl < 0 or ct < 0 or cr > w or cb > h:
                failures.append(f'{where}: "{name}" is off the screen')
            if h > w and ct < h / 2:
                failures.append(f'{where}: "{name}" is in the upper half (top {ct:.0f})')


def tap_control(phone, label, times=1):
    for _ in range(times):
        phone.tap(*phone.centre(label))
        time.sleep(0.25)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--play-reference', required=True,
                        help='the first play frame as the game draws it (PNG, 320 x 200)')
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    out = lambda name: os.path.join(args.out, name)
    reference = Image.open(args.play_reference).convert('RGB')

    server = serve(args.site)
    base = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    profile = tempfile.mkdtemp(prefix='zmarlo-finger-')
    driver = browser(profile, '915,412')
    phone = Phone(driver)
    failures = []
    try:
        phone.orient((915, 412))
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': PAD_WATCH})
        driver.get(base)
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)
        check_sizes(phone, failures)
        failures += ['manifest: ' + f for f in driver.execute_async_script(MANIFEST)]
        phone.orient((915, 412))
        time.sleep(0.3)

        # Setup from the touch layout: the game asks first, and waits meanwhile.
        tap_control(phone, 'Setup')
        asked = driver.execute_script('return getComputedStyle(document.getElementById("ask")).display !== "none"'
                                      ' && Module.zmHeld')
        shot(driver, out('1-asked.png'))
        if not asked:
            failures.append('Setup during a game did not ask first, the game held')
        phone.tap(*phone.centre_of('#ask-setup'))
        wait_for('the setup screen', lambda: driver.execute_script(
            'return location.search === "?setup" && typeof Module !== "undefined" && Module.calledRun'), 60)
        time.sleep(1)
        # Controls (the first row) by Fire, as Enter; its first row (Walk left) asks for a key, and Y is it.
        tap_control(phone, 'Fire')
        tap_control(phone, 'Fire')
        tap_control(phone, 'Yes')
        shot(driver, out('2-key-bound.png'))
        # Back to the menu, down to "Save and play", and Fire.
        tap_control(phone, 'Escape')
        tap_control(phone, 'Down', 5)
        tap_control(phone, 'Fire')
        try:
            wait_for('the address without ?setup', lambda: driver.execute_script('return location.search === ""'), 10)
        except AssertionError as e:
            failures.append(f'after "Save and play": {e} ({driver.current_url})')
        kept = driver.execute_async_script(SETTINGS_TEXT) or ''
        if 'key.left = Y' not in kept.replace('  ', ' '):
            failures.append('the key bound by finger is not in the settings kept: ' +
                            ' | '.join(l for l in kept.splitlines() if l.startswith('key.left')))

        # With a stand-in pad, the game asks "Use Joystick? (Y/N)" after the text screens; N by finger.
        driver.get(base)
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)
        driver.execute_script(VISIBILITY_LOG)
        driver.execute_script('zmPlugInPad()')
        # The question has no line end until it is answered: it is the text screen that stays after the two
        # screens a tap passes.
        l, t, r, b = phone.rect('#canvas')
        for _ in range(2):
            phone.tap((l + r) / 2, (t + b) / 2)
            time.sleep(0.8)
        time.sleep(1.5)
        if not driver.execute_script('return Module.zmPadSeen') or not text_screen(driver):
            failures.append('the joystick question was not asked with a pad present')
        else:
            shot(driver, out('3-joystick-question.png'))
            tap_control(phone, 'No')
            try:
                into_play(phone, reference, args.out, '4-play-after-no.png')
            except AssertionError as e:
                failures.append('after "N" by finger: ' + str(e))

        # A hidden page shows no picture for 3 s; the game goes on after.
        playing_tab = driver.current_window_handle
        driver.switch_to.new_window('tab')
        time.sleep(3.5)
        driver.close()
        driver.switch_to.window(playing_tab)
        time.sleep(1)
        shown = driver.execute_script('return [zmShown, Module.zmFrames.count]')
        log, now = shown
        hid = next((e for e in log if e['state'] == 'hidden'), None)
        rest = next((e for e in log if e['state'] == 'hidden a while'), {})
        if rest.get('sound') != 'suspended':
            failures.append(f'the sound of a hidden page: {rest}')
        back = next((e for e in log if e['state'] == 'visible'), None)
        if not hid or not back:
            failures.append(f'the page was never hidden and shown again: {log}')
        else:
            if back['frames'] - hid['frames'] > 1 or back['at'] - hid['at'] < 3000:
                failures.append(f'the hidden page drew {back["frames"] - hid["frames"]} pictures in '
                                f'{back["at"] - hid["at"]:.0f} ms')
            if now - back['frames'] < 20:
                failures.append(f'the game did not go on when shown again ({now - back["frames"]} pictures in 1 s)')

        errors = [e for e in driver.get_log('browser') if e['level'] in ('SEVERE', 'WARNING')]
        for e in errors:
            failures.append('browser console: ' + e['message'])
    finally:
        close(driver, server, profile)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
