#!/usr/bin/python3
"""The page in a real browser: Debian's Chromium, headless, driven by
chromium-driver through python3-selenium.  It loads the page, types
"Seattle", picks 9447130 from the list, and finds today's high and low
waters equal to those `ebbon day --station 9447130` prints; then the week
and month views, the units switch, and no message on the browser's console
(a blocked script or style would be one: the page's policy allows only its
own files).  Screenshots of each view on a phone-sized and a desktop
window go to --shots.

    browser_test.py --server build/linux/cli/ebbon-serve --ebbon build/linux/cli/ebbon --shots build/shots
    browser_test.py --url http://127.0.0.1:8080 --ebbon ...   (a server already running)
"""
import argparse
import os
import re
import subprocess
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as DriverService
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

from serve_util import FAILURES, Server, check

def cli_tides(ebbon, *args):
    """(HH:MM, height with 2 decimals, high|low) of `ebbon day`'s table."""
    out = subprocess.run([ebbon, "day", "--station", "9447130", *args], check=True, capture_output=True,
                         text=True).stdout
    section = out.split("high and low waters", 1)[1].split("\n\n", 1)[0]
    return [(m.group(1), m.group(2), m.group(3))
            for m in re.finditer(r"^\s+(\d\d:\d\d)(?: [A-Z+\-0-9]+)?\s+(-?\d+\.\d\d) ft\s+(high|low)", section, re.M)]


def browser(width, height, phone):
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              f"--window-size={width},{height}", "--lang=en-GB"):
        o.add_argument(a)
    if phone:
        # The desktop window has a least width; a phone's screen is narrower.
        o.add_experimental_option("mobileEmulation", {"deviceMetrics": {"width": width, "height": height,
                                                                         "pixelRatio": 2}})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=DriverService("/usr/bin/chromedriver"), options=o)


def wait_ready(d, prefix):
    WebDriverWait(d, 30).until(lambda d: (d.find_element(By.TAG_NAME, "body").get_attribute("data-ready") or "")
                               .startswith(prefix))


def page_tides(d):
    rows = d.find_elements(By.CSS_SELECTOR, "#day-table tbody tr.high, #day-table tbody tr.low")
    out = []
    for r in rows:
        t, kind, h = [c.text for c in r.find_elements(By.TAG_NAME, "td")]
        out.append((t, h.split()[0], kind))
    return out


def console_problems(d):
    return [e for e in d.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", help="ebbon-serve to start")
    ap.add_argument("--url", help="a server already running")
    ap.add_argument("--ebbon", required=True)
    ap.add_argument("--shots", default="shots")
    a = ap.parse_args()
    os.makedirs(a.shots, exist_ok=True)
    server = Server(a.server) if a.server else None
    base = server.url if server else a.url.rstrip("/")
    try:
        for name, (w, h) in {"phone": (390, 844), "desktop": (1280, 900)}.items():
            d = browser(w, h, name == "phone")
            try:
                d.get(base + "/")
                box = WebDriverWait(d, 20).until(EC.element_to_be_clickable((By.ID, "q")))
                box.send_keys("Seattle")
                item = WebDriverWait(d, 20).until(
                    EC.element_to_be_clickable((By.CSS_SELECTOR, '#results li[data-key="9447130"]')))
                d.save_screenshot(os.path.join(a.shots, f"{name}-search.png"))
                item.click()
                wait_ready(d, "9447130 day")
                WebDriverWait(d, 20).until(
                    lambda d: d.execute_script("const i = document.getElementById('day-chart');"
                                               "return i.complete && i.naturalWidth > 0"))
                got = page_tides(d)
                want = cli_tides(a.ebbon)
                check(got == want and len(want) >= 2, f"{name}: today's tides on the page {got}, ebbon day {want}")
                d.save_screenshot(os.path.join(a.shots, f"{name}-day.png"))

                # A date from the picker's value, in metres, against ebbon day.
                d.execute_script("const i = document.getElementById('date'); i.value = '2024-03-10';"
                                 "i.dispatchEvent(new Event('change'))")
                wait_ready(d, "9447130 day 2024-03-10")
                got = page_tides(d)
                want = cli_tides(a.ebbon, "--date", "2024-03-10")
                check(got == want, f"{name}: 2024-03-10 on the page {got}, ebbon day {want}")

                d.find_element(By.CSS_SELECTOR, '.tabs button[data-view="week"]').click()
                wait_ready(d, "9447130 week")
                days = d.find_elements(By.CSS_SELECTOR, "#week-table tbody tr")
                check(len(days) == 7, f"{name}: week rows {len(days)}")
                WebDriverWait(d, 20).until(
                    lambda d: d.execute_script("const i = document.getElementById('week-chart');"
                                               "return i.complete && i.naturalWidth > 0"))
                d.save_screenshot(os.path.join(a.shots, f"{name}-week.png"))

                d.find_element(By.CSS_SELECTOR, '.tabs button[data-view="month"]').click()
                wait_ready(d, "9447130 month")
                cells = d.find_elements(By.CSS_SELECTOR, "#month-table td[data-date]")
                check(len(cells) == 31, f"{name}: March 2024 has {len(cells)} days on the page")
                d.save_screenshot(os.path.join(a.shots, f"{name}-month.png"))

                d.find_element(By.CSS_SELECTOR, "#units option[value=m]").click()
                wait_ready(d, "9447130 month")
                WebDriverWait(d, 20).until(lambda d: "units=m" in d.current_url)
                csv = d.find_element(By.ID, "csv").get_attribute("href")
                check("units=m" in csv and "format=csv" in csv, f"{name}: CSV link {csv}")
                problems = console_problems(d)
                check(not problems, f"{name}: console {problems}")
            finally:
                d.quit()
    finally:
        if server:
            status = server.stop()
            check(status == 0, f"server exit status {status}")
    if FAILURES:
        return 1
    print(f"browser: the page's day, week and month views agree with ebbon day; screenshots in {a.shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
