#!/usr/bin/python3
"""The live results in a real browser: headless chromium, driven by Debian's selenium, against
`Korvane --serve` on 127.0.0.1. Reads a class's ranking, sees a save arrive without a reload,
shows a hostile name as text, lets the big screen turn, survives the server restarting, and takes
screenshots at 390 x 844 and 1920 x 1080 into the build folder."""

import os
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

from browsertools import (Server, arguments, chromium, free_port, no_alert, rows_of, sideways,
                          viewport, wait_for)

HOSTILE = "<img src=x onerror=alert(1)>"
LOST = "Keine Verbindung zum Turnierrechner"


def main():
    a = arguments()

    work = tempfile.TemporaryDirectory()
    tournament = os.path.join(work.name, "Herbst.tm3")
    subprocess.run([a.writer, "create", a.template, tournament], check=True)
    port = free_port()
    base = "http://127.0.0.1:%d" % port
    server = Server(a.korvane, tournament, port)
    server.start()

    driver = chromium(os.path.join(work.name, "chromium"))
    try:
        # A class's ranking, as the desk ranks it, readable on a phone.
        viewport(driver, 390, 844, True)
        driver.get(base + "/")
        rows = wait_for("the ranking", lambda: rows_of(driver, "Damen", "BOS"))
        names = [r[1] for r in rows]
        assert names == ["Anna Auer", HOSTILE, "Berta Brandl"], names
        assert [r[0] for r in rows] == ["1", "2", "-"], rows
        assert rows[0][-2] == "515", rows[0]
        assert driver.find_element(By.ID, "turnier").text == "Herbst 3D"
        assert driver.find_element(By.ID, "stand").text.startswith("Stand ")
        # The hostile name is text: no image element, no script ran.
        assert not driver.find_elements(By.CSS_SELECTOR, "main img, main b")
        assert no_alert(driver)
        for width in (390, 360):
            viewport(driver, width, 844, True)
            wide = sideways(driver)
            assert wide <= 0, "the page is wider than %d pixels by %d" % (width, wide)
        viewport(driver, 390, 844, True)
        driver.save_screenshot(os.path.join(a.shots, "live-390x844.png"))

        # A save through the core shows without a reload.
        driver.execute_script("window.sameDocument = true;")
        saved = time.monotonic()
        subprocess.run([a.writer, "points", tournament, "Berta Brandl", "270"], check=True)
        wait_for("the saved total", lambda: rows_of(driver, "Damen", "BOS")[2][-2] == "270")
        print("save shown after %.0f ms" % ((time.monotonic() - saved) * 1000))
        assert driver.execute_script("return window.sameDocument === true;")
        assert rows_of(driver, "Damen", "BOS")[2][0] == "3"

        # The filter stays in the address.
        driver.get(base + "/?klasse=Herren&bogen=LB")
        wait_for("the filtered list", lambda: rows_of(driver, "Herren", "LB"))
        assert len(driver.find_elements(By.CSS_SELECTOR, "section.liste")) == 1

        # The page survives the server restarting and catches up.
        driver.get(base + "/")
        wait_for("the ranking", lambda: rows_of(driver, "Damen", "BOS"))
        server.stop()
        wait_for("the lost connection", lambda: driver.find_element(By.ID, "verbindung").is_displayed())
        assert driver.find_element(By.ID, "verbindung").text == LOST
        subprocess.run([a.writer, "points", tournament, "Anna Auer", "10"], check=True)
        server.start()
        wait_for("the connection again",
                 lambda: not driver.find_element(By.ID, "verbindung").is_displayed(), 15)
        wait_for("the save made meanwhile",
                 lambda: rows_of(driver, "Damen", "BOS")[-1][1] == "Anna Auer")

        # The big screen: never scrolls, turns to the next list on its own.
        viewport(driver, 1920, 1080, False)
        driver.get(base + "/leinwand?intervall=2")
        first = wait_for("the big screen", lambda: driver.execute_script(
            "const s = document.querySelector('section.liste');"
            "return s && s.dataset.klasse + '/' + s.dataset.bogen + '/' + s.querySelector('h2').textContent;"))
        overflow = driver.execute_script(
            "return [document.documentElement.scrollHeight - window.innerHeight,"
            " document.documentElement.scrollWidth - window.innerWidth];")
        assert overflow[0] <= 0 and overflow[1] <= 0, overflow
        driver.save_screenshot(os.path.join(a.shots, "live-leinwand-1920x1080.png"))
        seen = {first}
        wait_for("the next screen", lambda: seen.add(driver.execute_script(
            "const s = document.querySelector('section.liste');"
            "return s.dataset.klasse + '/' + s.dataset.bogen + '/' + s.querySelector('h2').textContent;"))
            or len(seen) > 1, 8)
        wait_for("a long list's second screenful", lambda: driver.execute_script(
            "const s = document.querySelector('h2 .seite'); return s && s.textContent === 'Seite 2/3';"),
            20)
        driver.save_screenshot(os.path.join(a.shots, "live-leinwand-page2-1920x1080.png"))

        # Unknown paths get the small German page.
        driver.get(base + "/gibt-es-nicht")
        assert "Seite nicht gefunden" in driver.find_element(By.TAG_NAME, "h1").text
        viewport(driver, 390, 844, True)
        driver.get(base + "/")
        wait_for("the ranking", lambda: rows_of(driver, "Damen", "BOS"))
        viewport(driver, 1920, 1080, False)
        driver.save_screenshot(os.path.join(a.shots, "live-1920x1080.png"))
        assert no_alert(driver)
    finally:
        driver.quit()
        server.stop()
    print("browser test passed; screenshots in " + a.shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
