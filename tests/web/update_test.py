#!/usr/bin/python3
"""A new build of the page replaces the kept files whole, never mixed with the old ones: a copy of the site is
visited in headless Chromium, then a new build is published (two files changed, the service worker written
anew); the next visit still plays the old build, all of it, while the new one is fetched beside it, and the
page offers it; the start after that (a reload of the same tab) plays the new build and the old files are gone.
A build whose files on the server are not the ones its service worker names (one changed afterwards) is
never kept: the page goes on with the build it has."""
import argparse
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.common.exceptions import WebDriverException

from page_test import browser, close, report, serve, wait_for

STATE = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then(async (r) => done({
  stores: (await caches.keys()).length, waiting: Boolean(r.waiting),
  css: (await (await fetch('touch.css')).text()).includes('second build'),
  page: document.documentElement.outerHTML.includes('second build'),
  offered: getComputedStyle(document.getElementById('note')).display !== 'none' &&
           document.getElementById('note').textContent.includes('A new version is ready')}));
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
    driver.set_script_timeout(10)
    driver.set_page_load_timeout(60)
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    failures = []

    def visit(wanted, settle=0):
        """The state of the kept files once they are as wanted, or after 30 s (and `settle` s more: the time a
        build that must not be kept would take to be)."""
        driver.get(url)

        def first_text():
            try:
                return driver.execute_script('return window.zmFirstText')
            except WebDriverException:  # the page reloading to take up a new build
                return None
        wait_for('the first text screen', first_text, 60)
        time.sleep(settle)
        end = time.monotonic() + 30  # the check for a new build, and its fetch
        while True:
            try:
                got = driver.execute_async_script(STATE)
            except WebDriverException as e:  # the page reloading to take up a new build
                got = str(e)
            if got == wanted or time.monotonic() > end:
                return got
            time.sleep(0.5)

    try:
        expected = [{'stores': 1, 'waiting': False, 'css': False, 'page': False, 'offered': False},
                    {'stores': 2, 'waiting': True, 'css': False, 'page': False, 'offered': True},
                    {'stores': 1, 'waiting': False, 'css': True, 'page': True, 'offered': False},
                    {'stores': 1, 'waiting': False, 'css': True, 'page': True, 'offered': False}]

        def publish(name, mark, worker=True):
            with open(f'{site}/{name}') as f:
                text = f.read()
            with open(f'{site}/{name}', 'w') as f:
                f.write(text.replace('</body>', mark + '</body>') if name.endswith('.html') else text + mark)
            if worker:
                subprocess.run(['cmake', f'-DOUT={site}', f'-DTEMPLATE={args.source}/sw.js', f'-DFILES={args.kept}',
                                '-P', f'{args.source}/offline.cmake'], check=True)

        got = [visit(expected[0])]
        publish('index.html', '<!-- second build -->\n', worker=False)
        publish('touch.css', '/* second build */\n')
        got.append(visit(expected[1]))
        got.append(visit(expected[2]))  # the next start, in the same tab
        # A third build whose touch.css changes after its service worker was written: refused whole.
        publish('index.html', '<!-- third build -->\n')
        publish('touch.css', '/* not the third build */\n', worker=False)
        got.append(visit(expected[3], settle=8))
        for n, (g, wanted) in enumerate(zip(got, expected), 1):
            if g != wanted:
                failures.append(f'visit {n}: {g}, not {wanted}')
        if 'third build' in driver.page_source:
            failures.append('visit 4 plays the refused build')
        for e in driver.get_log('browser'):
            if e['level'] == 'SEVERE':
                failures.append('browser console: ' + e['message'])
    finally:
        close(driver, server, work)
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
