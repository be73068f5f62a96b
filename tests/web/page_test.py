#!/usr/bin/python3
"""The game's page in headless Chromium: served from 127.0.0.1, typed through the text screens into play,
Dude walked right and a shot fired. The canvas shows a picture, two screenshots differ where Dude moved,
F12 offers a 320 x 200 PNG download and says so beside the picture, full screen goes on and off with the
button and Alt+Enter in any order, nothing asks the browser for gamepads until a (stand-in) pad shows itself
and then the game takes it up within a frame, Setup asks first and Escape there goes back to the game,
Escape brings the end page with its offers to play again and of the setup screen, the settings file is kept
in the browser's storage as soon as the game writes it, and the browser console shows no error. The screenshots are kept in --out.
--measure adds the figures: page load to the first text screen, and the browser's share of one core over 20
seconds of paced play."""
import argparse
import functools
import http.server
import io
import os
import re
import shutil
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile, size):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--disable-dev-shm-usage', '--window-size=' + size, '--user-data-dir=' + profile):
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def shot(driver, path):
    png = driver.get_screenshot_as_png()
    with open(path, 'wb') as f:
        f.write(png)
    return Image.open(io.BytesIO(png)).convert('RGB')


def close(driver, server, folder):
    """The browser, the server and the browser's profile folder gone, whatever the test met."""
    driver.quit()
    server.shutdown()
    shutil.rmtree(folder, ignore_errors=True)


def report(failures):
    """Each failure on a line of its own; the test's exit code."""
    for f in failures:
        print('FAIL: ' + f, file=sys.stderr)
    return 1 if failures else 0


def wait_for(what, test, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError('timed out waiting for ' + what)


def lit_share(image):
    """The share of pixels that are not black."""
    grey = image.convert('L').point(lambda v: 255 if v > 16 else 0)
    return grey.histogram()[255] / (image.width * image.height)


def picture(image):
    """The game's 320 x 200 picture out of a screenshot of the page: 4:3, centred, filling the page."""
    w, h = image.size
    pw, ph = min(w, h * 4 // 3), min(h, w * 3 // 4)
    x, y = (w - pw) // 2, (h - ph) // 2
    return image.crop((x, y, x + pw, y + ph)).resize((320, 200), Image.BILINEAR)


def looks_like(image, reference, top):
    """The picture's rows from `top` down are the reference's, give or take the smoothing of the scaling."""
    a = picture(image).crop((0, top, 320, 200)).convert('L')
    b = reference.crop((0, top, 320, 200)).convert('L')
    diff = ImageChops.difference(a, b).histogram()
    return sum(i * n for i, n in enumerate(diff)) / (320 * (200 - top)) < 12


def press(driver, key, hold=0.05):
    ActionChains(driver).key_down(key).pause(hold).key_up(key).perform()


def browser_cpu_by_part(driver_pid):
    """CPU time of every process under the driver (the browser and its helpers), in seconds, by its part:
    the page, the compositor (the GPU process, drawing on the CPU without a GPU), audio, other services and
    the browser itself."""
    tick = os.sysconf('SC_CLK_TCK')
    children = {}
    for pid in os.listdir('/proc'):
        if pid.isdigit():
            try:
                with open(f'/proc/{pid}/stat') as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                with open(f'/proc/{pid}/cmdline') as f:
                    command = f.read().replace('\0', ' ')  # a helper's is one string, as it retitles itself
            except OSError:
                continue
            kind = re.search(r'--type=(\S+)', command)
            part = {'renderer': 'page', 'gpu-process': 'compositor'}.get(kind[1], 'services') if kind else 'browser'
            if 'AudioService' in command:
                part = 'audio'
            children.setdefault(int(fields[1]), []).append((int(pid), int(fields[11]) + int(fields[12]), part))
    parts, todo = {}, [driver_pid]
    while todo:
        for pid, used, part in children.get(todo.pop(), []):
            parts[part] = parts.get(part, 0) + used / tick
            todo.append(pid)
    return parts


def browser_cpu_seconds(driver_pid):
    """CPU time of every process under the driver (the browser and its helpers), in seconds."""
    return sum(browser_cpu_by_part(driver_pid).values())


# Emscripten's IndexedDB file system keeps each file under its path in the store FILE_DATA of a database
# named after the folder it is mounted on.
SETTINGS_STORED = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open('/home/web_user/.config');
open.onerror = () => done(false);
open.onsuccess = () => {
  try {
    const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA')
                    .get('/home/web_user/.config/zmarlo/zmarlo.conf');
    get.onsuccess = () => done(Boolean(get.result));
    get.onerror = () => done(false);
  } catch (e) {
    done(false);
  }
};
"""


# Counts the page's calls for the browser's list of gamepads, and lets the test plug in a stand-in pad.
PAD_WATCH = '''
window.zmPadCalls = 0;
const realPads = navigator.getGamepads.bind(navigator);
let standIn = null;
Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => {
  zmPadCalls++;
  return standIn ? [standIn, null, null, null] : realPads();
}});
window.zmPlugInPad = () => {
  standIn = standIn || {id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                        timestamp: performance.now(), axes: [0, 0, 0, 0],
                        buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  const e = new Event('gamepadconnected');
  e.gamepad = standIn;
  window.dispatchEvent(e);
};'''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--play-reference', required=True,
                        help='the first play frame as the game draws it (PNG, 320 x 200)')
    parser.add_argument('--measure', action='store_true')
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)

    server = serve(args.site)
    profile = tempfile.mkdtemp(prefix='zmarlo-chromium-')
    # Measured as the native game is, in a 1280 x 960 window.
    driver = browser(profile, '1280,960' if args.measure else '1024,800')
    failures = []
    try:
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': PAD_WATCH})
        driver.get(f'http://127.0.0.1:{server.server_address[1]}/index.html')
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 30)
        load_ms = driver.execute_script('return window.zmFirstText')  # since navigation began
        # The settings file the game writes at its first start goes into the browser's storage as it is
        # written, not at some later moment: a page closed right away keeps it.
        try:
            wait_for("the settings file in the browser's storage",
                     lambda: driver.execute_async_script(SETTINGS_STORED), 1)
        except AssertionError as e:
            failures.append(str(e))
        text = shot(driver, os.path.join(args.out, '1-text.png'))
        if lit_share(text) < 0.005:
            failures.append('the first text screen shows nothing')

        # Both text screens go on with a key; then the title fades in and the animation plays before
        # the level does: play has begun when the dashboard (the picture's lower part) is the game's own.
        reference = Image.open(args.play_reference).convert('RGB')
        press(driver, Keys.ENTER)
        time.sleep(0.5)
        press(driver, Keys.SPACE)
        wait_for('play', lambda: looks_like(shot(driver, os.path.join(args.out, '2-play.png')), reference, 150), 120)
        time.sleep(0.5)
        before = shot(driver, os.path.join(args.out, '2-play.png'))
        if lit_share(before) < 0.2:
            failures.append('the canvas is (nearly) black in play')
        press(driver, Keys.ARROW_RIGHT, hold=1.5)
        press(driver, Keys.SPACE)
        time.sleep(0.3)
        after = shot(driver, os.path.join(args.out, '3-walked-and-fired.png'))
        moved = ImageChops.difference(before, after).getbbox()
        if not moved:
            failures.append('the picture did not change when Dude walked right and fired')

        # F12 offers the picture as a 320 x 200 PNG download.
        downloads = os.path.join(args.out, 'downloads')
        os.makedirs(downloads)
        driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        press(driver, Keys.F12)
        try:
            name = wait_for('the screenshot download',
                            lambda: [f for f in os.listdir(downloads) if f.endswith('.png')], 10)[0]
            if Image.open(os.path.join(downloads, name)).size != (320, 200):
                failures.append('the downloaded screenshot is not 320 x 200')
        except AssertionError as e:
            failures.append(str(e))

        try:
            wait_for('the note of the screenshot', lambda: driver.execute_script(
                'const n = document.getElementById("note");'
                'return getComputedStyle(n).display !== "none" && n.textContent.includes("zmarlo-")'), 3)
        except AssertionError as e:
            failures.append(str(e))

        # Full screen: the button (shown out of full screen) and the game's key toggle the same one, in any order.
        full = 'return document.fullscreenElement ? document.fullscreenElement.id : null'
        steps = []
        for how in ('button', 'Alt+Enter', 'Alt+Enter', 'Alt+Enter', 'button', 'Alt+Enter'):
            if how == 'button':
                driver.find_element('id', 'fullscreen').click()
            else:
                ActionChains(driver).key_down(Keys.ALT).key_down(Keys.ENTER).pause(0.05) \
                    .key_up(Keys.ENTER).key_up(Keys.ALT).perform()
            time.sleep(0.5)
            steps.append(driver.execute_script(full))
        if steps != ['game', None, 'game', None, 'game', None]:
            failures.append(f'full screen by button, Alt+Enter three times, button, Alt+Enter: {steps}')

        # Until a gamepad shows itself nothing asks the browser for its pads (which would have it look for
        # them 60 times a second); the page listens all the time, and the game takes up a pad at its first
        # press, within a frame.
        if driver.execute_script('return zmPadCalls'):
            failures.append('the page asked for gamepads before one showed itself')
        taken = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const start = performance.now();
            zmPlugInPad();
            const look = () => zmPadCalls ? done(performance.now() - start)
                                          : performance.now() - start > 2000 ? done(null) : setTimeout(look, 2);
            look();""")
        print(f'a stand-in pad taken up {taken} ms after its first press')
        if taken is None or taken > 60:
            failures.append(f'the stand-in pad was taken up {taken} ms after its first press, not within a frame')

        # Setup in a game asks first and holds the game; Escape there goes back to it and never reaches the
        # game (where it would quit).
        driver.find_element('id', 'setup').click()
        time.sleep(0.3)
        asked = driver.execute_script('return getComputedStyle(document.getElementById("ask")).display !== "none"'
                                      ' && Module.zmHeld')
        press(driver, Keys.ESCAPE)
        time.sleep(0.5)
        back = driver.execute_script('return getComputedStyle(document.getElementById("ask")).display === "none"'
                                     ' && !Module.zmHeld && location.search === ""'
                                     ' && getComputedStyle(document.getElementById("ended")).display === "none"')
        if not (asked and back):
            failures.append(f'Setup in a game: asked and held {asked}, back in the game after Escape {back}')

        if args.measure:
            cpu0, t0 = browser_cpu_seconds(driver.service.process.pid), time.monotonic()
            press(driver, Keys.ARROW_LEFT, hold=20)
            cpu1, t1 = browser_cpu_seconds(driver.service.process.pid), time.monotonic()
            print(f'page load to the first text screen: {load_ms:.0f} ms')
            print(f'browser CPU over {t1 - t0:.1f} s of paced play: {100 * (cpu1 - cpu0) / (t1 - t0):.1f}% of one core')

        press(driver, Keys.ESCAPE)
        wait_for('the end page', lambda: driver.execute_script(
            "return getComputedStyle(document.getElementById('ended')).display !== 'none'"), 10)
        shot(driver, os.path.join(args.out, '4-ended.png'))
        for offer, what in (('again', 'no restart'), ('ended-setup', 'no way to the setup screen')):
            if not driver.find_element('id', offer).is_displayed():
                failures.append('the end page offers ' + what)

        # The settings file the game wrote at its start is kept in the browser's storage.
        stored = driver.execute_async_script(SETTINGS_STORED)
        if not stored:
            failures.append("the settings file is not in the browser's storage")

        errors = [e for e in driver.get_log('browser') if e['level'] == 'SEVERE']
        for e in errors:
            failures.append('browser console: ' + e['message'])
    finally:
        close(driver, server, profile)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
