#!/usr/bin/python3
"""The game's page on a phone, in headless Chromium with a phone's screen and touch emulated (touches go in
through the DevTools protocol, as a finger's do). Landscape first: the controls are there with their names,
none over the picture; taps pass the text screens and start the sound; the pad walks Dude right, and holding
Right, Jump and Fire with three fingers at once hands the game their three keys' bytes (held Right repeats);
the shot's sound wakes the sound that rested in silence, and it rests again after; Pause pauses and goes on;
Screenshot offers the picture as a download; a key from the keyboard hides the controls and a touch brings
them back. Then portrait: the picture across the top, the controls below it, the
pad walks. Then the network goes (the server stops and the browser is offline): the page reloads from the kept
files and reaches play. On a desktop's screen of 1280 x 857 the full screen and setup buttons are in the margin,
off the picture. The console shows no error.
The screenshots are kept in --out."""
import argparse
import os
import shutil
import sys
import tempfile
import time

from PIL import Image, ImageChops
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from page_test import browser, close, lit_share, report, serve, shot, wait_for

LANDSCAPE = (915, 412)
PORTRAIT = (412, 915)
# The page's sound: running, resting (the game put it to rest while silent), or what the browser says.
SOUND_STATE = ('const c = (Module.zmSound && Module.zmSound.context) || (Module.SDL2 && Module.SDL2.audioContext); if (!c) return null;'
               'return c.state === "suspended" && Module.zmSoundResting ? "resting" : c.state;')
NAMES = ['Left', 'Right', 'Jump', 'Jump left', 'Jump right', 'Down', 'Fire',
         'Pause', 'Detail', 'Darker', 'Brighter', 'Full screen', 'Screenshot',
         'Add a nake', 'Add a simmer', 'Yes', 'No', 'Escape', 'Setup']

# The game's key bytes the controls hand over ('down 4d', 'up 39'): a make code again while its key is down
# is a repeat, counted apart; the test's own fingers are counted by what is held when.
KEY_LOG = """
window.zmKeys = [];
window.zmRepeats = {};
const held = new Set();
const give = Module._zm_touch_key;
Module._zm_touch_key = (make, extended, down) => {
  const key = (extended ? 'e0 ' : '') + make.toString(16).padStart(2, '0');
  if (down && held.has(key)) {
    zmRepeats[key] = (zmRepeats[key] || 0) + 1;
  } else {
    zmKeys.push((down ? 'down ' : 'up ') + key);
    if (down) held.add(key); else held.delete(key);
  }
  return give(make, extended, down);
};
"""

KEPT = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready
  .then(() => caches.keys())
  .then((names) => Promise.all(names.map((n) => caches.open(n).then((c) => c.keys()))))
  .then((lists) => done({controlled: Boolean(navigator.serviceWorker.controller),
                         files: [].concat(...lists).map((r) => new URL(r.url).pathname.replace(/^.*\\//, ''))}))
  .catch((e) => done({error: String(e)}));
"""


class Phone:
    def __init__(self, driver):
        self.driver = driver
        self.fingers = {}

    def orient(self, size):
        w, h = size
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': True,
            'screenOrientation': {'type': 'landscapePrimary' if w > h else 'portraitPrimary',
                                  'angle': 90 if w > h else 0}})

    def _send(self, kind, fingers):
        points = [{'x': x, 'y': y, 'id': i} for i, (x, y) in fingers.items()]
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})

    def down(self, finger, x, y):
        # A touch start lists every finger down; the new one is pressed.
        self.fingers[finger] = (x, y)
        self._send('touchStart', self.fingers)

    def up(self, finger):
        # A touch end lists the fingers lifted.
        self._send('touchEnd', {finger: self.fingers.pop(finger)})

    def tap(self, x, y, hold=0.08):
        self.down(99, x, y)
        time.sleep(hold)
        self.up(99)

    def rect(self, selector):
        return self.driver.execute_script(
            'const r = document.querySelector(arguments[0]).getBoundingClientRect();'
            'return [r.left, r.top, r.right, r.bottom];', selector)

    def centre(self, label):
        return self.centre_of(f'#touch [aria-label="{label}"]')

    def centre_of(self, selector):
        l, t, r, b = self.rect(selector)
        return (l + r) / 2, (t + b) / 2


def rgb(css):
    """'rgb(170, 170, 170)' or 'rgba(0, 0, 0, 0.5)' as (r, g, b, a)."""
    values = [float(v) for v in css[css.index('(') + 1:-1].split(',')]
    return tuple(values) + (1,) * (4 - len(values))


def contrast(a, b):
    """The contrast ratio of two colours, as WCAG reckons it."""
    def luminance(c):
        lin = [v / 255 / 12.92 if v / 255 <= 0.03928 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in c[:3]]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    hi, lo = sorted((luminance(a), luminance(b)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


def picture_of(image, rect):
    """The game's picture (the canvas: 4:3 in this layout) out of a screenshot, at 320 x 200."""
    l, t, r, b = (round(v) for v in rect)
    return image.crop((l, t, r, b)).resize((320, 200), Image.BILINEAR)


def differs(a, b, top, bottom):
    """Rows top..bottom of two pictures differ clearly (more than the scaling's smoothing)."""
    diff = ImageChops.difference(a.crop((0, top, 320, bottom)), b.crop((0, top, 320, bottom))).convert('L')
    return sum(1 for v in diff.getdata() if v > 40) > 20


def paused_panel(picture):
    """The PAUSED panel is up: its yellow letters fill the middle of the view window."""
    box = picture.crop((100, 50, 220, 110))
    return sum(1 for r, g, b in box.getdata() if r > 200 and g > 170 and b < 110) > 150


def check_layout(phone, size, failures, where):
    """Every control shows, none over the picture; the picture is 4:3, filling the height in landscape and
    the width (at the top) in portrait."""
    d = phone.driver
    canvas = phone.rect('#canvas')
    l, t, r, b = canvas
    w, h = size
    if abs((r - l) * 3 - (b - t) * 4) > 4:
        failures.append(f'{where}: the picture is not 4:3 ({r - l:.0f} x {b - t:.0f})')
    if w > h and abs((b - t) - h) > 1:
        failures.append(f'{where}: the picture does not fill the height ({b - t:.0f} of {h})')
    if w < h and (abs((r - l) - w) > 1 or t > 1):
        failures.append(f'{where}: the picture is not across the top ({canvas})')
    for name in NAMES:
        found = d.find_elements('css selector', f'#touch [aria-label="{name}"]')
        if len(found) != 1 or not found[0].is_displayed():
            failures.append(f'{where}: no control named "{name}" shows')
            continue
        cl, ct, cr, cb = phone.rect(f'#touch [aria-label="{name}"]')
        if cl < r and cr > l and ct < b and cb > t:
            failures.append(f'{where}: "{name}" covers the picture ({cl:.0f},{ct:.0f})-({cr:.0f},{cb:.0f})')
        if cl < 0 or ct < 0 or cr > w or cb > h:
            failures.append(f'{where}: "{name}" is off the screen')


def text_screen(d):
    return d.execute_script('return Module._zm_text_screen_shown && Module._zm_text_screen_shown()')


def into_play(phone, reference, out, name):
    """Taps on the picture through the text screens, then waits for the first play frame."""
    d = phone.driver
    wait_for('the first text screen', lambda: d.execute_script('return window.zmFirstText'), 60)
    l, t, r, b = phone.rect('#canvas')
    taps = 0
    while text_screen(d):
        if taps > 4:
            raise AssertionError('taps do not pass the text screens')
        phone.tap((l + r) / 2, (t + b) / 2)
        taps += 1
        time.sleep(0.6)

    def playing():
        image = picture_of(shot(d, os.path.join(out, name)), phone.rect('#canvas')).convert('L')
        diff = ImageChops.difference(image.crop((0, 150, 320, 200)), reference.convert('L').crop((0, 150, 320, 200)))
        return sum(i * n for i, n in enumerate(diff.histogram())) / (320 * 50) < 12
    wait_for('play', playing, 120)
    return taps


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
    profile = tempfile.mkdtemp(prefix='zmarlo-phone-')
    driver = browser(profile, '%d,%d' % LANDSCAPE)
    phone = Phone(driver)
    failures = []
    try:
        phone.orient(LANDSCAPE)
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        driver.get(f'http://127.0.0.1:{server.server_address[1]}/index.html')
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)
        if lit_share(shot(driver, out('1-landscape-text.png'))) < 0.005:
            failures.append('the first text screen shows nothing')
        check_layout(phone, LANDSCAPE, failures, 'landscape')
        sound_before = driver.execute_script(SOUND_STATE)

        # A tap on the picture passes each text screen; the first one starts the sound.
        into_play(phone, reference, args.out, '2-landscape-play.png')
        sound_after = driver.execute_script(SOUND_STATE)
        print(f'sound: {sound_before} before the first touch, {sound_after} after it')
        if sound_after not in ('running', 'resting'):
            failures.append(f'the sound did not start at the first touch ({sound_before} -> {sound_after})')
        time.sleep(0.5)
        driver.execute_script(KEY_LOG)
        canvas = phone.rect('#canvas')
        before = picture_of(shot(driver, out('2-landscape-play.png')), canvas)

        # The pad walks Dude right; then three fingers hold Right, Jump and Fire at once.
        phone.down(1, *phone.centre('Right'))
        time.sleep(1.2)
        phone.down(2, *phone.centre('Jump'))
        phone.down(3, *phone.centre('Fire'))
        time.sleep(0.15)
        held = driver.execute_script('return [...document.querySelectorAll("#touch .held")]'
                                     '.map((b) => b.getAttribute("aria-label")).sort()')
        sound_at_shot = driver.execute_script(SOUND_STATE)
        shot(driver, out('3-landscape-three-fingers.png'))
        phone.up(3)
        phone.up(2)
        time.sleep(0.3)
        phone.up(1)
        time.sleep(0.3)
        after = picture_of(shot(driver, out('4-landscape-walked-jumped-fired.png')), canvas)
        keys, repeats = driver.execute_script('return [zmKeys, zmRepeats]')
        # The bytes the game reads for Walk right, Jump and Fire, as it handed them to the page.
        wanted = ['down 4d', 'down 48', 'down 39', 'up 39', 'up 48', 'up 4d']
        if keys != wanted:
            failures.append(f'three fingers: the keys were {keys}, not {wanted}')
        if not repeats.get('4d'):
            failures.append(f'Right held for 1.2 s did not repeat (repeats: {repeats})')
        if held != ['Fire', 'Jump', 'Right']:
            failures.append(f'three fingers: the controls held were {held}')
        if not differs(before, after, 0, 150):
            failures.append('the view window did not change when Dude walked right, jumped and fired')
        # The shot's sound wakes a resting sound; a second of silence puts it to rest again.
        if sound_at_shot != 'running':
            failures.append(f'the sound was {sound_at_shot} when Dude fired')
        rested = False
        for _ in range(40):
            rested = driver.execute_script(SOUND_STATE) == 'resting'
            if rested:
                break
            time.sleep(0.25)
        if not rested:
            failures.append('the sound did not rest in 10 s without a sound')

        # Pause shows the game's PAUSED panel (yellow letters in the middle), a second tap takes it away.
        phone.tap(*phone.centre('Pause'))
        time.sleep(0.5)
        paused = paused_panel(picture_of(shot(driver, out('5-landscape-paused.png')), canvas))
        phone.tap(*phone.centre('Pause'))
        time.sleep(0.5)
        going_on = paused_panel(picture_of(shot(driver, out('6-landscape-going-on.png')), canvas))
        if not (paused and not going_on):
            failures.append(f'Pause: the panel shows {paused}, then {going_on}')

        # The screenshot button offers the picture as a download and gives the game no key.
        pressed = len(driver.execute_script('return zmKeys'))
        phone.tap(*phone.centre('Screenshot'))
        time.sleep(0.5)
        console = driver.get_log('browser')
        if not any('Screenshot offered as zmarlo-' in e['message'] for e in console):
            failures.append('the screenshot button offered no screenshot')
        if len(driver.execute_script('return zmKeys')) != pressed:
            failures.append('the screenshot button gave the game a key')

        # A key from the keyboard hides the controls; the next touch brings them back.
        ActionChains(driver).key_down(Keys.SHIFT).pause(0.05).key_up(Keys.SHIFT).perform()
        if driver.find_element('id', 'touch').is_displayed():
            failures.append('the controls stay after a key from the keyboard')
        phone.tap((canvas[0] + canvas[2]) / 2, (canvas[1] + canvas[3]) / 2)
        if not driver.find_element('id', 'touch').is_displayed():
            failures.append('the controls do not come back at a touch')

        # Portrait: the picture across the top, the controls below it; the pad walks Dude left.
        phone.orient(PORTRAIT)
        time.sleep(1)
        check_layout(phone, PORTRAIT, failures, 'portrait')
        canvas = phone.rect('#canvas')
        before = picture_of(shot(driver, out('7-portrait-play.png')), canvas)
        phone.down(1, *phone.centre('Left'))
        time.sleep(1.2)
        phone.up(1)
        after = picture_of(shot(driver, out('8-portrait-walked-left.png')), canvas)
        if not differs(before, after, 0, 150):
            failures.append('portrait: the view window did not change when Dude walked left')

        # The page's files are kept: with the network gone, the page reloads and reaches play.
        kept = driver.execute_async_script(KEPT)
        missing = {'index.html', 'zmarlo.js', 'zmarlo.wasm', 'zmarlo.data', 'bridge.js', 'touch.js',
                   'manifest.webmanifest'} - \
            set(kept.get('files', []))
        if 'error' in kept or missing or not kept['controlled']:
            failures.append(f'the page is not kept for play without a network: {kept}, missing {missing}')
        server.shutdown()
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        phone.orient(LANDSCAPE)
        driver.refresh()
        try:
            into_play(phone, reference, args.out, '9-offline-play.png')
        except AssertionError as e:
            failures.append('offline: ' + str(e))

        # On a desktop's screen at 1280 x 857 the full screen button sits in the margin beside the picture.
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 1280, 'height': 857, 'deviceScaleFactor': 1, 'mobile': False})
        driver.refresh()
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)
        shot(driver, out('10-desktop-text.png'))
        pw = 857 * 4 / 3
        for corner in ('#fullscreen', '#setup'):
            bl, bt, br, bb = phone.rect(corner)
            if br > (1280 - pw) / 2 and bl < (1280 + pw) / 2 or br > 1280 or bb > 857 or bl < 0 or bt < 0:
                failures.append(f'at 1280 x 857 {corner} is over the picture or off the page ({bl}, {bt})')
            if br - bl < 44 or bb - bt < 44:
                failures.append(f'at 1280 x 857 {corner} is {br - bl} x {bb - bt}')
            # Readable on the black page: its text and its edge at least 3:1 against its ground.
            colours = driver.execute_script(
                'const s = getComputedStyle(document.querySelector(arguments[0]));'
                'return [s.color, s.borderTopColor, s.backgroundColor, s.opacity];', corner)
            ground = rgb(colours[2]) if rgb(colours[2])[3] else (0, 0, 0, 1)
            for what, colour in (('text', colours[0]), ('edge', colours[1])):
                if float(colours[3]) < 1 or contrast(rgb(colour), ground) < 3:
                    failures.append(f'{corner} {what}: {colour} on {colours[2]} (opacity {colours[3]})')

        errors = [e for e in console + driver.get_log('browser') if e['level'] == 'SEVERE']
        for e in errors:
            failures.append('browser console: ' + e['message'])
    finally:
        close(driver, server, profile)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
