"""What the browser tests share: `Korvane --serve` as a child process, headless chromium at a
chosen size, and waiting for the page."""

import argparse
import os
import socket
import subprocess
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service


def arguments():
    """The programs a browser test runs and where its screenshots go (made here)."""
    p = argparse.ArgumentParser()
    p.add_argument("--korvane", required=True)
    p.add_argument("--writer", required=True)
    p.add_argument("--template", required=True)
    p.add_argument("--shots", required=True)
    a = p.parse_args()
    os.makedirs(a.shots, exist_ok=True)
    return a


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, korvane, tournament, port):
        self.args = [korvane, "--serve", tournament, "--port", str(port)]
        self.process = None

    def start(self):
        env = dict(os.environ, KORVANE_LIVE_ADDRESS="127.0.0.1")
        self.process = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env, text=True)
        line = self.process.stdout.readline()
        if "http://127.0.0.1:" not in line:
            raise AssertionError("server did not start: %r %r" % (line, self.process.stderr.read()))

    def stop(self):
        self.process.terminate()
        if self.process.wait(timeout=10) != 0:
            raise AssertionError("server did not end cleanly")


def chromium(profile, size="1920,1080"):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--no-first-run", "--window-size=" + size, "--user-data-dir=" + profile):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(what, condition, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except Exception:  # the page may be redrawing under us
            pass
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def viewport(driver, width, height, mobile):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1,
                            "mobile": mobile})


def no_alert(driver):
    try:
        driver.switch_to.alert
    except NoAlertPresentException:
        return True
    return False


def rows_of(driver, klasse, bogen):
    """The rows of one list as the page shows them: [place, name, club, ..., total, kills]."""
    return driver.execute_script(
        """
        const s = [...document.querySelectorAll('section.liste')]
          .find(e => e.dataset.klasse === arguments[0] && e.dataset.bogen === arguments[1]);
        if (!s) return null;
        return [...s.querySelectorAll('tbody tr')].map(tr =>
          [...tr.children].flatMap(td => td.classList.contains('name') && td.querySelector('.verein')
            ? [td.firstChild.textContent, td.querySelector('.verein').textContent]
            : [td.textContent]));
        """, klasse, bogen)


def sideways(driver):
    """How many pixels the page is wider than the window."""
    return driver.execute_script("return document.documentElement.scrollWidth - window.innerWidth")
