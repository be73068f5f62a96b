#!/usr/bin/python3
"""The page's mods in headless Chromium. Zips that would write outside the mod's folder, hold no game file,
are damaged, would unpack past 64 MiB or take the name of the mod the game comes with are refused with
words in the panel and write nothing; a zip dropped on the page is answered as one chosen. The second
level, zipped under another name (highrise, with a file that is no game file beside it), is added through
the file picker, replacing an older highrise whole, listed with its title, and played: the game starts with
--mod highrise and shows that level, not the game's own, and Escape in the panel closes the panel, not the
game. With the network gone the page reloads from its kept files and the mod is still there; removed, it is
gone after a reload, while the mod the game comes with stays and cannot be removed. A mod's name in the
address that is not a plain name does not reach the game. The Mods button sits in the margin beside the
picture; on a phone a touch control opens it (beside Setup's question in play, in Setup's place on the
setup screen), and the game waits while it is up. The console shows no error. The screenshots are kept
in --out."""
import argparse
import base64
import os
import shutil
import sys
import tempfile
import time
import zipfile

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_test import browser, close, looks_like, picture, press, report, serve, shot, wait_for
from phone_test import LANDSCAPE, PORTRAIT, Phone

FOLDER = '/home/web_user/.local/share/zmarlo/mods'
# A file dropped on the page, as a browser hands it over.
DROP = """
const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
const carried = new DataTransfer();
carried.items.add(new File([bytes], arguments[1], {type: 'application/zip'}));
for (const type of ['dragenter', 'dragover', 'drop']) {
  document.getElementById('canvas').dispatchEvent(
      new DragEvent(type, {dataTransfer: carried, bubbles: true, cancelable: true}));
}
"""
WRITTEN = f"return FS.readdir('{FOLDER}').filter((n) => n !== '.' && n !== '..').sort();"


def make_zip(path, entries, method=zipfile.ZIP_DEFLATED):
    """entries: (name in the zip, bytes) pairs, written as given (a name may leave its folder)."""
    with zipfile.ZipFile(path, 'w', method) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    return path


def raw(path, data):
    with open(path, 'wb') as f:
        f.write(data)
    return path


def damaged(path, good):
    """The good zip with its first packed bytes overwritten: the list of files is whole, the data not."""
    data = bytearray(open(good, 'rb').read())
    data[40:60] = b'\xff' * 20
    return raw(path, data)


def lying(path, good, size):
    """The good zip (one entry) with the unpacked size in its list of files changed to `size`."""
    data = bytearray(open(good, 'rb').read())
    at = data.index(b'PK\x01\x02')
    data[at + 24:at + 28] = size.to_bytes(4, 'little')
    return raw(path, data)


def distances(image, first, second, bottom):
    """The mean differences between the page's picture and two references above row `bottom`, where the two
    references differ (the wave behind the level moves on as the page plays; the levels' tiles stay)."""
    def grey(picture_):
        return list(picture_.crop((0, 0, 320, bottom)).convert('L').getdata())
    page, a, b = grey(picture(image)), grey(first), grey(second)
    where = [i for i in range(len(page)) if abs(a[i] - b[i]) > 40]
    return (sum(abs(page[i] - a[i]) for i in where) / len(where),
            sum(abs(page[i] - b[i]) for i in where) / len(where))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--mod', required=True, help="the second level's folder (the data's mods/towers)")
    parser.add_argument('--play-reference', required=True, help="the game's own first play frame (PNG)")
    parser.add_argument('--mod-reference', required=True, help="the second level's first play frame (PNG)")
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    zips = os.path.join(args.out, 'zips')
    os.makedirs(zips)

    mod_files = sorted(os.listdir(args.mod))
    level = open(os.path.join(args.mod, 'zmarlo.gmp'), 'rb').read()
    highrise = make_zip(os.path.join(zips, 'highrise-1.0.zip'),
                        [('highrise/', b'')] +
                        [(f'highrise/{f}', open(os.path.join(args.mod, f), 'rb').read()) for f in mod_files] +
                        [('highrise/readme.txt', b'not a game file')])
    refused = [
        ('../ in a path', make_zip(os.path.join(zips, 'up.zip'), [('../evil/zmarlo.gmp', level)]),
         "leaves the mod's folder"),
        ('..\\ in a path', make_zip(os.path.join(zips, 'back.zip'), [('evil\\..\\..\\zmarlo.gmp', level)]),
         "leaves the mod's folder"),
        ('an absolute path', make_zip(os.path.join(zips, 'abs.zip'), [('/tmp/evil/zmarlo.gmp', level)]),
         "leaves the mod's folder"),
        ('a drive letter', make_zip(os.path.join(zips, 'drive.zip'), [('C:evil/zmarlo.gmp', level)]),
         "leaves the mod's folder"),
        ('one bad path among good ones', make_zip(os.path.join(zips, 'mixed.zip'),
                                                  [('mixed/zmarlo.gmp', level), ('mixed/../../x/ric1.voc', b'x')]),
         "leaves the mod's folder"),
        ('the name of the mod the game comes with', make_zip(os.path.join(zips, 'mine.zip'),
                                                             [('towers/zmarlo.gmp', level)]),
         'comes with a mod called "towers"'),
        ('no game file', make_zip(os.path.join(zips, 'words.zip'),
                                  [('words/mod.conf', b'title = Words\n'), ('words/level.txt', b'x')]),
         "none of the game's files"),
        ('damaged data', damaged(os.path.join(zips, 'damaged.zip'),
                                 make_zip(os.path.join(zips, 'good.zip'), [('zmarlo.gmp', level)])),
         'damaged'),
        ('more than 64 MiB unpacked', make_zip(os.path.join(zips, 'huge.zip'), [('zmarlo.gmp', bytes(65 << 20))]),
         'more than 64 MiB'),
        ('an unpacked size that lies',
         lying(os.path.join(zips, 'lying.zip'),
               make_zip(os.path.join(zips, 'zeros.zip'), [('zmarlo.gmp', bytes(1 << 20))]), 100),
         'damaged'),
        ('no zip at all', raw(os.path.join(zips, 'notzip.zip'), b'PK\x03\x04 not really'), 'not a zip'),
    ]

    play_reference = Image.open(args.play_reference).convert('RGB')
    mod_reference = Image.open(args.mod_reference).convert('RGB')
    server = serve(args.site)
    page = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    profile = tempfile.mkdtemp(prefix='zmarlo-chromium-')
    driver = browser(profile, '1280,800')
    failures = []
    console = []

    def out(name):
        return os.path.join(args.out, name)

    def started():
        wait_for('the first text screen', lambda: driver.execute_script('return window.zmFirstText'), 60)

    def panel():
        driver.find_element(By.ID, 'mods-open').click()
        wait_for('the mods panel', lambda: driver.execute_script(
            "return document.getElementById('mods').open && !document.querySelector('#mods li').textContent"
            ".includes('loading')"), 20)

    def listed():
        return driver.execute_script("return [...document.querySelectorAll('#mods li[data-mod]')]"
                                     ".map((li) => [li.dataset.mod, li.textContent]);")

    def choose(path):
        driver.execute_script("document.getElementById('mods-said').textContent = '';")
        node = driver.execute_cdp_cmd('DOM.querySelector', {
            'nodeId': driver.execute_cdp_cmd('DOM.getDocument', {})['root']['nodeId'], 'selector': '#mods-file'})
        driver.execute_cdp_cmd('DOM.setFileInputFiles', {'files': [path], 'nodeId': node['nodeId']})
        return wait_for('the panel to answer', lambda: driver.execute_script(
            "const s = document.getElementById('mods-said'); return !s.textContent.startsWith('Reading') && "
            "s.textContent && [s.textContent, s.classList.contains('refused')];"), 20)

    try:
        # A name in the address that is not a plain mod name is no path for the game.
        driver.get(page + '?mod=..%2F..%2Fhome%2Fweb_user')
        wait_for('the game to start or stop', lambda: driver.execute_script(
            "return window.zmFirstText || getComputedStyle(document.getElementById('ended')).display !== 'none'"), 60)
        arguments = driver.execute_script('return Module.arguments')
        if '--mod' in arguments:
            failures.append(f'the address\'s mod "../../home/web_user" reached the game: {arguments}')

        driver.get(page)
        started()
        # In the margin beside the picture, off it.
        left, right, w, h = driver.execute_script(
            "const r = document.getElementById('mods-open').getBoundingClientRect();"
            "return [r.left, r.right, innerWidth, innerHeight];")
        margin = (w - h * 4 / 3) / 2
        if not (0 <= left and right <= margin or w - margin <= left and right <= w):
            failures.append(f'the Mods button is over the picture ({left}..{right})')
        # A zip dropped on the page opens the panel, which answers it.
        driver.execute_script(DROP, base64.b64encode(open(refused[0][1], 'rb').read()).decode(), 'up.zip')
        try:
            wait_for('the answer to a dropped zip', lambda: driver.execute_script(
                "return document.getElementById('mods').open && "
                "document.getElementById('mods-said').classList.contains('refused')"), 20)
        except AssertionError as e:
            failures.append(str(e))
        driver.execute_script("document.getElementById('mods').close()")
        panel()
        names = [name for name, _ in listed()]
        if names != ['towers']:
            failures.append(f'a first visit lists {names}, not the mod the game comes with')

        for what, path, words in refused:
            said, is_refusal = choose(path)
            if words not in said or not is_refusal:
                failures.append(f'{what}: the panel says "{said}", not a refusal with "{words}"')
            if driver.execute_script(WRITTEN):
                failures.append(f'{what}: something was written: {driver.execute_script(WRITTEN)}')

        # A first highrise, named by its zip, with a sound the second one lacks: the second replaces it whole.
        said, is_refusal = choose(make_zip(os.path.join(zips, 'highrise.zip'),
                                           [('zmarlo.gmp', level), ('RIC1.VOC', b'Creative Voice File\x1a')]))
        if is_refusal or 'Added "highrise": 2 files.' not in said:
            failures.append(f'adding the first highrise: the panel says "{said}"')
        said, is_refusal = choose(highrise)
        if is_refusal or 'Replaced "highrise"' not in said or '1 other file left out' not in said:
            failures.append(f'adding highrise again: the panel says "{said}"')
        written = driver.execute_script(f"return FS.readdir('{FOLDER}/highrise').sort();")
        if written != sorted(['.', '..'] + mod_files):
            failures.append(f'highrise was written as {written}, not {mod_files}')
        entry = dict(listed()).get('highrise', '')
        if 'Towers' not in entry or 'added by you' not in entry:
            failures.append(f'highrise is listed as "{entry}"')
        shot(driver, out('1-added.png'))

        # Played from the panel: the game starts with the mod and shows its level.
        driver.find_element(By.CSS_SELECTOR, '#mods li[data-mod=highrise] button[aria-label^=Play]').click()
        wait_for('the address with the mod', lambda: 'mod=highrise' in driver.current_url, 10)
        started()
        arguments = driver.execute_script('return Module.arguments')
        if arguments[-2:] != ['--mod', 'highrise']:
            failures.append(f'the game was started with {arguments}')
        press(driver, Keys.ENTER)
        time.sleep(0.5)
        press(driver, Keys.SPACE)
        wait_for('play', lambda: looks_like(shot(driver, out('2-play.png')), mod_reference, 150), 120)
        time.sleep(0.3)
        playing = shot(driver, out('2-play.png'))
        to_mod, to_own = distances(playing, mod_reference, play_reference, 150)
        if not to_mod < to_own / 3:
            failures.append(f'the picture in play is not the mod\'s level (off by {to_mod:.1f} from it, '
                            f'{to_own:.1f} from the game\'s own)')
        # Escape in the panel is the panel's.
        panel()
        press(driver, Keys.ESCAPE)
        time.sleep(0.5)
        if driver.execute_script("return document.getElementById('mods').open"):
            failures.append('Escape does not close the panel')
        if driver.execute_script("return getComputedStyle(document.getElementById('ended')).display !== 'none'"):
            failures.append('Escape in the panel ended the game')
        console += driver.get_log('browser')

        # Offline, the page comes from its kept files and the mod from the browser's storage.
        server.shutdown()
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        driver.refresh()
        started()
        panel()
        shot(driver, out('3-offline.png'))
        if 'highrise' not in dict(listed()):
            failures.append(f'offline after a reload the panel lists {listed()}, without highrise')
        if driver.find_elements(By.CSS_SELECTOR, '#mods li[data-mod=towers] button[aria-label^=Remove]'):
            failures.append('the mod the game comes with can be removed')
        driver.find_element(By.CSS_SELECTOR, '#mods li[data-mod=highrise] button[aria-label^=Remove]').click()
        wait_for('the removal', lambda: 'Removed' in driver.find_element(By.ID, 'mods-said').text, 10)
        driver.get(page)
        started()
        panel()
        names = [name for name, _ in listed()]
        if names != ['towers']:
            failures.append(f'after removing highrise and a reload the panel lists {names}')
        if driver.execute_script(WRITTEN):
            failures.append(f'after removing highrise the mods folder holds {driver.execute_script(WRITTEN)}')

        # On a phone the page's Mods is a touch control: beside Setup's question in play (the game held while
        # the panel is up), and in Setup's place on the setup screen; never over the picture.
        phone = Phone(driver)
        phone.orient(LANDSCAPE)
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

        # A control in the layout stays off the picture; one in the question (which covers the page) need not.
        def panel_at_tap(where, selector, size, in_layout):
            w, h = size
            l, t, r, b = phone.rect('#canvas')
            ml, mt, mr, mb = phone.rect(selector)
            if mr - ml < 44 or mb - mt < 44:
                failures.append(f'{where}: the Mods control is {mr - ml:.0f} x {mb - mt:.0f}')
            elif in_layout and (ml < r and mr > l and mt < b and mb > t) or ml < 0 or mt < 0 or mr > w or mb > h:
                failures.append(f'{where}: the Mods control is over the picture or off the screen '
                                f'({ml:.0f},{mt:.0f})-({mr:.0f},{mb:.0f})')
            phone.tap((ml + mr) / 2, (mt + mb) / 2)
            try:
                wait_for(f'{where}: the panel at a tap',
                         lambda: driver.execute_script("return document.getElementById('mods').open"), 5)
                if not driver.execute_script('return zmBridge.held()'):
                    failures.append(f'{where}: the game goes on under the panel')
            except AssertionError as e:
                failures.append(str(e))
            driver.execute_script("document.getElementById('mods').close()")

        for size in (LANDSCAPE, PORTRAIT):
            phone.orient(size)
            driver.get(page)
            started()
            time.sleep(0.5)
            phone.tap(*phone.centre('Setup'))
            wait_for('the question at Setup', lambda: driver.find_element(By.ID, 'ask-mods').is_displayed(), 5)
            if not driver.execute_script('return zmBridge.held()'):
                failures.append(f'at {size} the game goes on under the question')
            panel_at_tap(f'in play at {size}', '#ask-mods', size, False)
            if driver.find_element(By.ID, 'ask').is_displayed():
                failures.append(f'at {size} the question stays up under the panel')
            if driver.execute_script('return zmBridge.held()'):
                failures.append(f'at {size} the game stays held after the panel is closed')
            driver.get(page + '?setup')
            wait_for('the setup screen', lambda: driver.execute_script(
                'return typeof Module !== "undefined" && Module.calledRun'), 60)
            time.sleep(0.5)
            if driver.find_element(By.ID, 'touch-setup').is_displayed():
                failures.append(f'on the setup screen at {size} the Setup control shows')
            panel_at_tap(f'on the setup screen at {size}', '#touch-mods', size, True)
        shot(driver, out('4-phone.png'))

        console += driver.get_log('browser')
        for e in console:
            if e['level'] == 'SEVERE' or 'zmarlo:' in e['message']:
                failures.append('browser console: ' + e['message'])
    finally:
        close(driver, server, profile)

    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
