#!/usr/bin/python3
"""The page's figures in headless Chromium, for web/measure.sh: page load to the first text screen (first
visit, then again from the browser's cache), and over --seconds of paced play the frame pacing measured in
the page itself (the intervals between the pictures it was given) and the browser's share of one core;
then how soon a tab hidden for a few seconds draws again once shown.
  --renderer NAME   SDL's renderer asked for by the page's address (opengles2: WebGL whatever it costs)
  --no-webgl        the browser without WebGL
usage: measure_page.py --site DIR --play-reference PNG --size WxH [--renderer NAME] [--no-webgl]"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from page_test import browser_cpu_by_part, looks_like, press, serve, shot, wait_for  # noqa: E402

FRAMES = 'const f = Module.zmFrames; return f ? [f.count, Array.from(f.times)] : [0, []];'


def browser(profile, size, webgl):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-dev-shm-usage', '--window-size=' + size.replace('x', ','), '--user-data-dir=' + profile]
    if not webgl:
        flags.append('--disable-webgl')
    for flag in flags:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    # The page's own size, whatever the headless window keeps for itself.
    w, h = (int(v) for v in size.split('x'))
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': False})
    return driver


def frame_times(driver, since_count):
    """The page's times (ms) of the pictures shown since the count since_count."""
    count, ring = driver.execute_script(FRAMES)
    first = max(since_count, count - len(ring))
    return count, [ring[i % len(ring)] for i in range(first, count)]


def pacing(times):
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    if not gaps:
        return 'no frames shown'
    span = times[-1] - times[0]
    p95 = gaps[min(len(gaps) - 1, int(0.95 * len(gaps)))]
    return (f'{1000 * len(gaps) / span:.1f} fps, intervals mean {statistics.mean(gaps):.1f} / median '
            f'{statistics.median(gaps):.1f} / 95th pct {p95:.1f} / max {gaps[-1]:.1f} ms, '
            f'{sum(g > 50 for g in gaps)} of {len(gaps)} over 50 ms')


def load(driver, url):
    driver.get(url)
    wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 30)
    return driver.execute_script('return window.zmFirstText')  # since navigation began


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--play-reference', required=True)
    parser.add_argument('--size', default='1280x857', help='the window, WxH')
    parser.add_argument('--renderer', default='')
    parser.add_argument('--no-webgl', action='store_true')
    parser.add_argument('--seconds', type=float, default=20)
    parser.add_argument('--hidden', type=float, default=5, help='seconds the tab is hidden')
    args = parser.parse_args()

    server = serve(args.site)
    profile = tempfile.mkdtemp(prefix='zmarlo-chromium-')
    driver = browser(profile, args.size, not args.no_webgl)
    if os.environ.get('NOPAD'):
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
          Object.defineProperty(navigator, 'getGamepads', {value: () => []});
          const add = EventTarget.prototype.addEventListener;
          EventTarget.prototype.addEventListener = function (type, ...rest) {
            if (String(type).startsWith('gamepad')) return;
            return add.call(this, type, ...rest);
          };'''})
    try:
        url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
        if args.renderer:
            url += '?renderer=' + args.renderer
        first = load(driver, url)
        again = load(driver, url)
        print(f'  page load to the first text screen: {first:.0f} ms, again from the cache {again:.0f} ms')
        canvas = driver.execute_script('return Module.canvas.width + " x " + Module.canvas.height')
        drawer = driver.execute_script('return Module.zmCanvas ? "the page (2D canvas)" : "SDL"')
        print(f'  canvas {canvas}, drawn by {drawer}')

        reference = Image.open(args.play_reference).convert('RGB')
        out = tempfile.mkdtemp(prefix='zmarlo-measure-')
        press(driver, Keys.ENTER)
        time.sleep(0.5)
        press(driver, Keys.SPACE)
        wait_for('play', lambda: looks_like(shot(driver, os.path.join(out, 'play.png')), reference, 150), 120)
        time.sleep(1)

        count0, _ = frame_times(driver, 0)
        cpu0, t0 = browser_cpu_by_part(driver.service.process.pid), time.monotonic()
        press(driver, Keys.ARROW_LEFT, hold=args.seconds)
        cpu1, t1 = browser_cpu_by_part(driver.service.process.pid), time.monotonic()
        _, times = frame_times(driver, count0)
        print(f'  paced play, {t1 - t0:.1f} s: {pacing(times)}')
        share = {part: 100 * (cpu1[part] - cpu0.get(part, 0)) / (t1 - t0) for part in sorted(cpu1)}
        print(f'  browser CPU: {sum(share.values()):.1f}% of one core (' +
              ', '.join(f'{part} {value:.1f}%' for part, value in share.items()) + ')')

        # Hidden behind another tab, then shown again: the first picture after the page is visible.
        game = driver.current_window_handle
        driver.execute_script("""
            document.addEventListener('visibilitychange', () => {
              if (!document.hidden) window.zmShownAt = performance.now();
            });""")
        driver.switch_to.new_window('tab')
        time.sleep(args.hidden)
        hidden = driver.execute_script('return true')
        driver.close()
        driver.switch_to.window(game)
        driver.execute_cdp_cmd('Page.bringToFront', {})
        shown_at = wait_for('the page shown again', lambda: driver.execute_script('return window.zmShownAt'), 10)
        time.sleep(1)
        _, times = frame_times(driver, 0)
        later = [t for t in times if t >= shown_at]
        if hidden and later:
            print(f'  shown again after {args.hidden:.0f} s hidden: next picture {later[0] - shown_at:.0f} ms later')
        else:
            print('  shown again: no picture within 1 s')
        shutil.rmtree(out, ignore_errors=True)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
