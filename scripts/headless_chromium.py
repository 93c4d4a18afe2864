"""Debian's headless Chromium as the browser tests and benchmarks drive it, through Selenium.

Each browser has a profile folder of its own; background networking, updates and sync are off
(the build machines reach no other network); WebGL is SwiftShader's software one; and
--no-sandbox is passed only when running as root, where Chromium refuses to start without it.
NINEFOLD_CHROMIUM_FLAGS adds flags of its own (space-separated).
"""
import os

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'


def start(profile, console_log=False):
    """A new headless Chromium on `profile`; with console_log, its console is kept for reading."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ['--headless=new', '--enable-unsafe-swiftshader', '--user-data-dir=' + profile,
                 '--no-first-run', '--disable-background-networking', '--disable-component-update',
                 '--disable-sync']:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    # More flags for one run, e.g. '--js-flags=--perf-basic-prof' to name the page's code in perf.
    for flag in os.environ.get('NINEFOLD_CHROMIUM_FLAGS', '').split():
        options.add_argument(flag)
    if console_log:
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
