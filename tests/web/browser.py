"""The browser tests' support: the site served on 127.0.0.1 (bounded) and Debian's Chromium,
headless, driven by chromedriver through Selenium, each with a fresh profile.

Nothing here downloads a browser or a driver; both come from Debian (chromium, chromium-driver).
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))


@contextlib.contextmanager
def served(site, omit=(), seconds=600):
    """The site on a free port of 127.0.0.1 for at most `seconds`; yields its address."""
    work = tempfile.mkdtemp(prefix="bonko-serve-")
    port_file = os.path.join(work, "port")
    command = [sys.executable, os.path.join(HERE, "serve.py"), "--port", "0", "--seconds", str(seconds),
               "--port-file", port_file]
    for name in omit:
        command += ["--omit", name]
    server = subprocess.Popen(command + [site], stdout=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not os.path.exists(port_file):
            if server.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the static server did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            yield f"http://127.0.0.1:{int(f.read())}/"
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def chromium(width=480, height=760, profile=None, mobile=False, hooks=True):
    """Debian's Chromium, headless, with a fresh profile (or `profile`, kept by the caller); with
    `hooks`, its pages are asked for the hook object."""
    own = profile is None
    profile = profile or tempfile.mkdtemp(prefix="bonko-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--autoplay-policy=user-gesture-required", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    if mobile:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 2, "touch": True}})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(60)
    driver.set_script_timeout(60)
    if hooks:
        ask_for_hooks(driver)
    try:
        yield driver
    finally:
        try:
            driver.quit()
        finally:
            if own:
                shutil.rmtree(profile, ignore_errors=True)


def ask_for_hooks(driver):
    """Asks the pages of the current tab for the hook object (window.bonkoTest), as the test site's
    testing.js does; a new tab needs asking again."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "globalThis.bonkoTesting = true;"})


def wait_for(driver, script, limit=30, step=0.05, what=None):
    """Runs `script` (a JavaScript expression) until it is truthy; its value, or AssertionError."""
    deadline = time.monotonic() + limit
    while True:
        value = driver.execute_script("return " + script)
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {limit} s for {what or script}")
        time.sleep(step)


def state(driver):
    """The game's state through the page's test hook (bonko-sim's names), or {}."""
    return driver.execute_script("return window.bonkoTest ? bonkoTest.page.state() : {}")
