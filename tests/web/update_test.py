#!/usr/bin/python3
"""A new build of the page replaces the kept files whole, never mixed with the old ones: a copy of the site is
visited in headless Chromium, then a new build is published (one file changed, the service worker written
anew); the next visit still plays the old build, all of it, while the new one is fetched beside it; once no
page of the old build is open, the visit after plays the new build and the old files are gone."""
import argparse
import shutil
import subprocess
import sys
import tempfile
import time

from page_test import browser, serve, wait_for

STATE = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then(async (r) => done({
  stores: (await caches.keys()).length, waiting: Boolean(r.waiting),
  css: (await (await fetch('touch.css')).text()).includes('second build'),
  page: document.documentElement.outerHTML.includes('second build')}));
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--source', required=True, help="the sources' web/ folder (sw.js, offline.cmake)")
    parser.add_argument('--kept', required=True, help='the kept files, separated by commas')
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='zmarlo-update-')
    site = shutil.copytree(args.site, work + '/site')
    server = serve(site)
    driver = browser(work + '/profile', '800,600')
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    failures = []

    def visit(wanted):
        """The state of the kept files once they are as wanted, or after 30 s."""
        driver.get(url)
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)
        end = time.monotonic() + 30  # the check for a new build, and its fetch
        while True:
            got = driver.execute_async_script(STATE)
            if got == wanted or time.monotonic() > end:
                return got
            time.sleep(0.5)

    try:
        expected = [{'stores': 1, 'waiting': False, 'css': False, 'page': False},
                    {'stores': 2, 'waiting': True, 'css': False, 'page': False},
                    {'stores': 1, 'waiting': False, 'css': True, 'page': True}]
        first = visit(expected[0])
        for name, mark in (('index.html', '<!-- second build -->\n</body>'), ('touch.css', '/* second build */\n')):
            with open(f'{site}/{name}') as f:
                text = f.read()
            with open(f'{site}/{name}', 'w') as f:
                f.write(text.replace('</body>', mark) if name.endswith('.html') else text + mark)
        subprocess.run(['cmake', f'-DOUT={site}', f'-DTEMPLATE={args.source}/sw.js', f'-DFILES={args.kept}',
                        '-P', f'{args.source}/offline.cmake'], check=True)
        second = visit(expected[1])
        driver.get('about:blank')  # no page of the old build open
        time.sleep(2)
        third = visit(expected[2])
        for n, (got, wanted) in enumerate(zip([first, second, third], expected), 1):
            if got != wanted:
                failures.append(f'visit {n}: {got}, not {wanted}')
        for e in driver.get_log('browser'):
            if e['level'] == 'SEVERE':
                failures.append('browser console: ' + e['message'])
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print('FAIL: ' + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
