#!/usr/bin/python3
"""Scoring from phones in a real browser: headless chromium at phone size, driven by Debian's
selenium, against `Korvane --serve` on 127.0.0.1. The link comes off a printed score card (its QR
code read with zbarimg); a group enters its points target by target and the ranking follows; two
phones on one group see each other; entries made without a network wait on the phone, survive a
reload and arrive once; typed values are checked; refusals and a failing store are told on the
page; a whole course of 28 targets is entered. Screenshots go into the build folder."""

import glob
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request
from contextlib import closing

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browsertools import (Server, arguments, chromium, free_port, no_alert, rows_of, sideways,
                          viewport, wait_for)

HOSTILE = "<img src=x onerror=alert(1)>"
WRONG_VALUE = "Bitte eine ganze Zahl von 0 bis 20 eingeben."
TARGETS = 28
KEYS = [20, 18, 16, 14, 12, 10, 8, 6, 4, 0]
SEEN_WITHIN = 3.0  # seconds in which a second phone must show an entry


def get_json(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.status, json.load(answer)
    except urllib.error.HTTPError as e:
        return e.code, json.load(e)


class Tournament:
    """The tournament file as the desk would read it (plain sqlite, read-only use)."""

    def __init__(self, path):
        self.path = path

    def query(self, sql, *args):
        with closing(sqlite3.connect(self.path, timeout=10)) as db:
            return db.execute(sql, args).fetchall()

    def execute(self, sql):
        with closing(sqlite3.connect(self.path, timeout=10)) as db:
            db.execute(sql)
            db.commit()

    def phone_entries(self):
        return self.query('SELECT "Eintrag", "ID", "Nr", "Wert" FROM "Einträge" '
                          'WHERE "Quelle" = ? ORDER BY rowid', "Handy")

    def token(self, gruppe, tag):
        return self.query('SELECT "Token" FROM "Zugänge" WHERE "Gruppe" = ? AND "Tag" = ?',
                          gruppe, tag)[0][0]


def links_on_cards(korvane, tournament, port, folder):
    """Prints group 1's cards as the desk would with live results on, renders them at 150 dpi and
    reads every QR code on them."""
    pdf = os.path.join(folder, "karten.pdf")
    env = dict(os.environ, KORVANE_LIVE_ADDRESS="127.0.0.1", KORVANE_LIVE_PORT=str(port))
    subprocess.run([korvane, "--print-cards", tournament, "--pdf", pdf, "--selection", "group=1",
                    "--day", "1"], check=True, env=env)
    subprocess.run(["pdftoppm", "-r", "150", "-png", pdf, os.path.join(folder, "karte")],
                   check=True)
    pages = sorted(glob.glob(os.path.join(folder, "karte*.png")))
    assert len(pages) == 3, pages
    links = []
    for page in pages:
        read = subprocess.run(["zbarimg", "-q", "--raw", "--nodbus", "-Sdisable", "-Sqrcode.enable", page],
                              capture_output=True, text=True)
        assert read.returncode == 0, "no QR code on " + page
        links += read.stdout.split()
    return links


class Phone:
    """One phone's browser on the scoring page."""

    def __init__(self, profile, width=390, height=844):
        self.driver = chromium(profile, "%d,%d" % (width, height))
        viewport(self.driver, width, height, True)

    def open(self, link):
        self.driver.get(link)

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def text(self, element_id):
        return self.script("const e = document.getElementById(arguments[0]);"
                           "return e && e.checkVisibility() ? e.textContent : null;", element_id)

    def name_of(self, selector):
        """The accessible name the browser computes, as a screen reader reads it."""
        return self.driver.find_element(By.CSS_SELECTOR, selector).accessible_name

    def live_region(self, element_id):
        """The live region an element is told in (its role or aria-live), or None."""
        return self.script("const e = document.getElementById(arguments[0]);"
                           "const r = e && e.closest('[aria-live], [role=status], [role=alert]');"
                           "return r && r.checkVisibility() ?"
                           "  (r.getAttribute('aria-live') || r.getAttribute('role')) : null;",
                           element_id)

    def field_state(self, archer):
        """How the archer's field is described: (aria-invalid, the text it is described by)."""
        return tuple(self.script(
            "const f = document.querySelector('.schuetze[data-id=\"' + arguments[0] + '\"] input');"
            "const d = f.getAttribute('aria-describedby');"
            "const h = d ? document.getElementById(d) : null;"
            "return [f.getAttribute('aria-invalid'), h && !h.hidden ? h.textContent : null];",
            archer))

    def rows(self):
        """The current target's rows: {id: (name, value, waiting, sum)}."""
        return {r[0]: tuple(r[1:]) for r in self.script(
            "return [...document.querySelectorAll('#zeilen .schuetze')].map(r => {"
            "  const w = r.querySelector('.wert');"
            "  return [Number(r.dataset.id), r.querySelector('.name').textContent, w.textContent,"
            "          w.classList.contains('wartet'), r.querySelector('.summe').textContent];"
            "});")}

    def target(self):
        t = self.text("scheibe")
        return int(t.split()[1]) if t else None

    def queued(self):
        return self.text("offen")

    def tap(self, archer, value):
        self.driver.find_element(
            By.CSS_SELECTOR, '.schuetze[data-id="%d"] button[data-wert="%d"]' % (archer, value)).click()

    def type_value(self, archer, text):
        field = self.driver.find_element(By.CSS_SELECTOR, '.schuetze[data-id="%d"] input' % archer)
        field.clear()
        field.send_keys(text + Keys.ENTER)

    def hint(self, archer):
        return self.script("const h = document.querySelector("
                           "'.schuetze[data-id=\"' + arguments[0] + '\"] .falsch');"
                           "return h.hidden ? null : h.textContent;", archer)

    def go(self, nr):
        self.driver.find_element(By.CSS_SELECTOR, '#scheiben button[data-nr="%d"]' % nr).click()
        wait_for("target %d" % nr, lambda: self.target() == nr)

    def overview(self):
        """Per target number its classes in the target list."""
        return {int(k): v for k, v in self.script(
            "return Object.fromEntries([...document.querySelectorAll('#scheiben button')]"
            ".map(b => [b.dataset.nr, b.className]));").items()}

    def stored_queue(self):
        return self.script("const all = [];"
                           "for (let i = 0; i < localStorage.length; ++i)"
                           "  if (localStorage.key(i).startsWith('korvane.warteschlange.'))"
                           "    all.push(...JSON.parse(localStorage.getItem(localStorage.key(i))));"
                           "return all;")

    def add_to_queue(self, entry):
        self.script("const key = 'korvane.warteschlange.' + location.pathname.split('/')[2];"
                    "const q = JSON.parse(localStorage.getItem(key) || '[]');"
                    "q.push(arguments[0]); localStorage.setItem(key, JSON.stringify(q));", entry)

    def block_api(self, blocked):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setBlockedURLs",
                                    {"urls": ["*/api/*"] if blocked else []})

    def offline(self, off):
        speed = 0 if off else 10 * 1024 * 1024
        self.driver.set_network_conditions(offline=off, latency=0, download_throughput=speed,
                                           upload_throughput=speed)

    def shot(self, folder, name):
        self.driver.save_screenshot(os.path.join(folder, name))

    def quit(self):
        self.driver.quit()


class Book:
    """What the test entered, to hold against the server, the file and the pages."""

    def __init__(self, api):
        self.api = api
        self.values = {}
        self.entries = 0

    def enter(self, phone, archer, nr, value):
        phone.tap(archer, value)
        self.note(archer, nr, value)

    def note(self, archer, nr, value):
        self.values[(archer, nr)] = value
        self.entries += 1

    def total(self, archer):
        return sum(v for (a, _), v in self.values.items() if a == archer)

    def server_values(self):
        status, group = get_json(self.api)
        assert status == 200, (status, group)
        nrs = [t["nr"] for t in group["scheiben"]]
        return {(s["ID"], nr): v for s in group["schuetzen"] for nr, v in zip(nrs, s["werte"])
                if v is not None}

    def check_server(self):
        wait_for("the server to hold every entry", lambda: self.server_values() == self.values)


def ranking_totals(base):
    status, ranking = get_json(base + "/api/ranking")
    assert status == 200
    return {z["name"]: z["punkte"] for l in ranking["listen"] for z in l["zeilen"]}


def main():
    a = arguments()

    work = tempfile.TemporaryDirectory()
    path = os.path.join(work.name, "Waldlauf.tm3")
    subprocess.run([a.writer, "course", a.template, path], check=True)
    file = Tournament(path)
    port = free_port()
    base = "http://127.0.0.1:%d" % port

    # The link off a printed card: every card of the group carries the same one.
    links = links_on_cards(a.korvane, path, port, work.name)
    assert len(set(links)) == 1, links
    link = links[0]
    assert re.fullmatch(re.escape(base) + r"/g/[A-Za-z0-9_-]{22,}", link), link
    token = link.rsplit("/", 1)[1]
    assert token == file.token(1, 1)
    book = Book(base + "/api/g/" + token)

    server = Server(a.korvane, path, port)
    server.start()
    ranking = chromium(os.path.join(work.name, "rangliste"))
    phone = Phone(os.path.join(work.name, "handy1"))
    second = None
    try:
        viewport(ranking, 390, 844, True)
        ranking.get(base + "/")
        wait_for("the ranking", lambda: rows_of(ranking, "Damen", "BOS"))

        # The card's link opens the group's page: its archers, its first target, as text.
        phone.open(link)
        wait_for("the group's archers", lambda: len(phone.rows()) == 3)
        assert phone.text("titel") == "Gruppe 1 · Tag 1", phone.text("titel")
        assert phone.text("turnier") == "Waldlauf 3D"
        assert phone.target() == 1
        assert phone.text("scheibenname") == "Hirsch · 1 von 28", phone.text("scheibenname")
        # Nothing entered yet, so nothing was sent either.
        assert phone.text("gesendet") is None, phone.text("gesendet")
        ids = {name: i for i, (name, *_rest) in phone.rows().items()}
        assert set(ids) == {"Anna Auer", "Bernd Berger", HOSTILE}, ids
        anna, bernd, hostile = ids["Anna Auer"], ids["Bernd Berger"], ids[HOSTILE]
        assert not phone.driver.find_elements(By.CSS_SELECTOR, "main img")
        assert no_alert(phone.driver)
        # For a screen reader every key says whose it is, inside a group named after the archer;
        # the state of sending and of the connection are live regions.
        for name, archer in (("Anna Auer", anna), (HOSTILE, hostile)):
            row = '.schuetze[data-id="%d"]' % archer
            assert phone.name_of(row + ' button[data-wert="20"]') == "20 Punkte für " + name
            assert phone.name_of(row + ' button[data-wert="0"]') == "0 Punkte für " + name
            assert phone.name_of(row + " .werte") == "Punkte für " + name
            assert phone.driver.find_element(By.CSS_SELECTOR, row + " .werte").aria_role == "group"
            assert phone.name_of(row) == name
        for element_id in ("offen", "verbindung", "gesendet", "ungespeichert"):
            assert phone.live_region(element_id) == "status", element_id
        assert sorted(phone.overview()) == list(range(1, TARGETS + 1))
        for width in (390, 360):
            viewport(phone.driver, width, 844, True)
            assert sideways(phone.driver) <= 0, "wider than %d px" % width
            small = phone.script(
                "return [...document.querySelectorAll('button')].filter(b => {"
                "  const r = b.getBoundingClientRect();"
                "  return r.width > 0 && (r.width < 44 || r.height < 44); }).length;")
            assert small == 0, "%d buttons smaller than a fingertip at %d px" % (small, width)
        viewport(phone.driver, 390, 844, True)
        phone.shot(a.shots, "phone-1-start-390x844.png")

        # One target for every archer: the page moves on and the ranking follows.
        for archer, value in ((anna, 20), (hostile, 18), (bernd, 10)):
            book.enter(phone, archer, 1, value)
        wait_for("the next target", lambda: phone.target() == 2)
        wait_for("everything sent", lambda: phone.queued() is None and phone.text("gesendet"))
        book.check_server()
        wait_for("the ranking page to follow", lambda: [
            r[-2] for r in rows_of(ranking, "Damen", "BOS") if r[1] == "Anna Auer"] == ["20"])
        wait_for("Bernd's total", lambda: ranking_totals(base)["Bernd Berger"] == 10)
        assert "fertig" in phone.overview()[1].split()

        # A second phone on the group: each sees the other's entries without a reload.
        second = Phone(os.path.join(work.name, "handy2"))
        second.open(link)
        wait_for("the second phone on the first open target", lambda: second.target() == 2)
        assert "fertig" in second.overview()[1].split()
        book.enter(second, anna, 2, 16)
        wait_for("the first phone to show it", lambda: phone.rows()[anna][1] == "16", SEEN_WITHIN)
        book.enter(phone, bernd, 2, 12)
        wait_for("the second phone to show it", lambda: second.rows()[bernd][1] == "12",
                 SEEN_WITHIN)
        book.enter(second, hostile, 2, 8)
        wait_for("the first phone to show it", lambda: phone.rows()[hostile][1] == "8", SEEN_WITHIN)
        wait_for("the second phone to move on", lambda: second.target() == 3)
        # A correction on a full target: the later entry wins, on both phones.
        book.enter(phone, hostile, 2, 6)
        wait_for("the correction on the second phone",
                 lambda: second.rows()[hostile][3] == "Summe 24", SEEN_WITHIN)
        assert phone.target() == 2, "a correction must not move the page on"
        book.check_server()

        # A typed value is a whole number from 0 to 20; anything else is refused on the page.
        phone.go(3)
        wait_for("an empty queue", lambda: phone.stored_queue() == [])
        for text in ("21", "-1", "abc", "12.5", "", "2 0", "100"):
            phone.type_value(anna, text)
            assert phone.hint(anna) == WRONG_VALUE, (text, phone.hint(anna))
            assert phone.stored_queue() == [] and phone.rows()[anna][1] == "–", text
            assert phone.field_state(anna) == ("true", WRONG_VALUE), phone.field_state(anna)
        phone.type_value(anna, "15")
        book.note(anna, 3, 15)
        wait_for("the typed value", lambda: phone.rows()[anna][1] == "15")
        assert phone.hint(anna) is None
        assert phone.field_state(anna) == (None, None), phone.field_state(anna)
        # A wrong value, then a key: the key's value is stored and the hint goes with it.
        phone.type_value(anna, "25")
        assert phone.hint(anna) == WRONG_VALUE
        book.enter(phone, anna, 3, 16)
        wait_for("the key's value", lambda: phone.rows()[anna][1] == "16")
        assert phone.hint(anna) is None, phone.hint(anna)
        assert phone.field_state(anna) == (None, None), phone.field_state(anna)
        book.check_server()

        # Without a network: the entries wait on the phone, are shown as entered and counted.
        phone.offline(True)
        book.enter(phone, hostile, 3, 14)
        book.enter(phone, bernd, 3, 4)
        wait_for("the count of waiting entries", lambda: phone.queued() == "nicht gesendet: 2")
        wait_for("the next target", lambda: phone.target() == 4)
        assert "wartet" in phone.overview()[3].split()
        phone.shot(a.shots, "phone-2-offline-390x844.png")
        phone.go(3)
        rows = phone.rows()
        assert rows[hostile][1:3] == ("14", True) and rows[bernd][1:3] == ("4", True), rows
        assert (hostile, 3) not in book.server_values()
        # The network is back, the server not yet reachable: a reload keeps what waits.
        phone.block_api(True)
        phone.offline(False)
        phone.open(link)
        wait_for("the waiting entries after a reload",
                 lambda: phone.queued() == "nicht gesendet: 2" and phone.target() == 4)
        phone.go(3)
        rows = phone.rows()
        assert rows[hostile][1:3] == ("14", True) and rows[bernd][1:3] == ("4", True), rows
        assert phone.text("verbindung")
        phone.block_api(False)
        wait_for("the waiting entries to be sent", lambda: phone.queued() is None, 15)
        book.check_server()
        assert len(file.phone_entries()) == book.entries, (file.phone_entries(), book.entries)

        # An entry that reaches the server twice is stored once.
        twice = [e for e in file.phone_entries() if e[1] == hostile and e[2] == 3][0]
        phone.add_to_queue({"entry": twice[0], "archer": hostile, "day": 1, "target": 3,
                            "value": 14, "device": "test"})
        wait_for("the repeated entry to be sent", lambda: phone.stored_queue() == [])
        assert len(file.phone_entries()) == book.entries

        # A store that fails: the phone keeps the entry and says so, then sends it again.
        file.execute('CREATE TRIGGER "Platte voll" BEFORE INSERT ON "Einträge" '
                     "BEGIN SELECT RAISE(ABORT, 'voll'); END")
        phone.go(4)
        book.enter(phone, anna, 4, 20)
        wait_for("the failed store on the page",
                 lambda: "nicht gespeichert" in (phone.text("ungespeichert") or ""))
        assert phone.queued() == "nicht gesendet: 1"
        phone.shot(a.shots, "phone-3-not-stored-390x844.png")
        file.execute('DROP TRIGGER "Platte voll"')
        wait_for("the entry stored after all", lambda: phone.queued() is None, 15)
        assert phone.text("ungespeichert") is None
        book.check_server()

        # A refused entry leaves the queue; its German message stays until it is read.
        clara = file.query('SELECT "ID" FROM "Schütze" WHERE "Name" = ?', "Clara Christ")[0][0]
        phone.add_to_queue({"entry": "fremd-1", "archer": clara, "day": 1, "target": 4,
                            "value": 18, "device": "test"})
        message = wait_for("the refusal", lambda: phone.text("meldungstext"))
        assert message.startswith("Scheibe 4, Wert 18: ") and len(message) > 22, message
        wait_for("the refused entry gone", lambda: phone.stored_queue() == [])
        assert len(file.phone_entries()) == book.entries
        phone.driver.find_element(By.ID, "meldungzu").click()
        assert phone.text("meldung") is None

        # Links renewed while the phone was away: the page says once that the link no longer
        # works, in the words it says so after a reload, and names the value it could not enter.
        phone.offline(True)
        phone.tap(bernd, 20)
        wait_for("the waiting entry", lambda: phone.queued() == "nicht gesendet: 1")
        subprocess.run([a.writer, "renew", path], check=True)
        phone.offline(False)
        message = wait_for("the refusal of a renewed link", lambda: phone.text("meldungstext"))
        assert message == "Nicht eingetragen: Scheibe 4, Bernd Berger, Wert 20.", message
        wait_for("the refused entry gone", lambda: phone.queued() is None)
        gone = wait_for("the page of a renewed link", lambda: phone.text("hinweis"))
        assert gone != "Die Gruppe wird geladen …" and phone.text("eingabe") is None, gone
        assert phone.text("gesendet") is None
        said = phone.script("return document.body.innerText;")
        assert said.count("gilt nicht") == 1, said
        phone.shot(a.shots, "phone-4-refused-390x844.png")
        phone.open(link)
        wait_for("the page of a renewed link", lambda: gone in phone.script(
            "return document.body.textContent;"))
        phone.shot(a.shots, "phone-5-renewed-link-390x844.png")
        assert len(file.phone_entries()) == book.entries

        # The whole course on the new link, target by target in the group's order.
        second.quit()
        second = None
        link = base + "/g/" + file.token(1, 1)
        book.api = base + "/api/g/" + file.token(1, 1)
        phone.open(link)
        wait_for("the first open target", lambda: phone.target() == 4)
        while not phone.text("fertig"):
            nr = phone.target()
            for k, archer in enumerate((anna, hostile, bernd)):
                if (archer, nr) not in book.values:
                    book.enter(phone, archer, nr, KEYS[(nr * 3 + k) % len(KEYS)])
            wait_for("the page to move on from target %d" % nr,
                     lambda: phone.target() != nr or phone.text("fertig"))
            if nr == 14:
                phone.shot(a.shots, "phone-6-course-halfway-390x844.png")
        assert len(book.values) == 3 * TARGETS
        # Back to an earlier target to mend one value.
        phone.go(7)
        book.enter(phone, anna, 7, 0)
        wait_for("everything sent", lambda: phone.queued() is None, 60)
        book.check_server()
        assert phone.text("fortschritt") == "28 von 28 Scheiben fertig"
        sums = {i: r[3] for i, r in phone.rows().items()}
        assert sums == {i: "Summe %d" % book.total(i) for i in (anna, hostile, bernd)}, sums
        expected = [book.total(anna), book.total(hostile), book.total(bernd)]
        wait_for("the ranking's totals", lambda: [
            ranking_totals(base)[n] for n in ("Anna Auer", HOSTILE, "Bernd Berger")] == expected)
        wait_for("the ranking page to follow", lambda: [
            r[-2] for r in rows_of(ranking, "Damen", "BOS") if r[1] == "Anna Auer"] == [
            str(book.total(anna))])
        assert len(file.phone_entries()) == book.entries
        phone.shot(a.shots, "phone-7-course-done-390x844.png")
        phone.script("document.getElementById('scheiben').scrollIntoView();")
        phone.shot(a.shots, "phone-8-course-list-390x844.png")
        viewport(phone.driver, 360, 740, True)
        phone.go(1)
        assert sideways(phone.driver) <= 0
        phone.shot(a.shots, "phone-9-360x740.png")

        # A long dead spot: more entries at once than the server takes from one group; it asks
        # the phone to wait (429) and nothing is lost.
        before = len(file.phone_entries())
        burst = [{"entry": "stau-%d" % i, "archer": anna, "day": 1, "target": 1,
                  "value": KEYS[i % len(KEYS)], "device": "test"} for i in range(80)]
        phone.script("const key = 'korvane.warteschlange.' + location.pathname.split('/')[2];"
                      "localStorage.setItem(key, JSON.stringify(arguments[0]));", burst)
        for e in burst:
            book.note(anna, 1, e["value"])
        wait_for("the whole queue sent", lambda: phone.stored_queue() == [], 60)
        assert len(file.phone_entries()) == before + len(burst)
        assert phone.text("meldung") is None
        book.check_server()
        assert no_alert(phone.driver)
    finally:
        for p in (phone, second):
            if p:
                p.quit()
        ranking.quit()
        server.stop()
    print("phone browser test passed; screenshots in " + a.shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
