#!/usr/bin/python3
"""The page in a real browser: Debian's Chromium, headless, driven by
chromium-driver through python3-selenium.  It loads the page, types
"Seattle", picks 9447130 from the list, and finds today's high and low
waters (and the moon's rises and sets) equal to those `ebbon day --station
9447130` prints; then the week and month views, the units switch, the ICS
link's calendar file, a current station's flood, ebb and slack against
`ebbon day`, and no message on the browser's console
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


def cli_moon(ebbon, *args):
    """The moonrise and moonset clocks (HH:MM) of `ebbon day`."""
    out = subprocess.run([ebbon, "day", "--station", "9447130", *args], check=True, capture_output=True,
                         text=True).stdout
    return {k: re.findall(r"(\d\d:\d\d):\d\d", m.group(1)) if m else []
            for k in ("moonrise", "moonset") for m in [re.search(rf"^{k}\s+(.*)$", out, re.M)]}


def cli_currents(ebbon, station):
    """(HH:MM, speed, label) of `ebbon day`'s flood, ebb and slack at a current station."""
    out = subprocess.run([ebbon, "day", "--station", station], check=True, capture_output=True, text=True).stdout
    section = out.split("flood, ebb and slack", 1)[1].split("\n\n", 1)[0]
    return [(m.group(1), m.group(2), m.group(3))
            for m in re.finditer(r"^\s+(\d\d:\d\d):\d\d(?: [A-Z]+)?\s+(-?\d+\.\d\d) knots\s+([a-z ,]+?)(?:, \d+° true)?$",
                                 section, re.M)]


CURRENT = "ACT4996_1"  # Baltimore Harbor Approach (off Sandy Point), a current station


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
                # The moon's line: its rises and sets as ebbon day gives them, and its phase.
                line = d.find_element(By.ID, "moon-line").text
                moon = cli_moon(a.ebbon)
                for t in moon["moonrise"] + moon["moonset"]:
                    check(t in line, f"{name}: moon line {line!r} lacks {t} of ebbon day {moon}")
                check(line.startswith("Moon: ") and "% lit" in line, f"{name}: moon line {line!r}")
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
                # The calendar link answers a calendar file.
                ics = d.find_element(By.ID, "ics").get_attribute("href")
                answer = d.execute_async_script(
                    "const done = arguments[1]; fetch(arguments[0]).then(async r => done([r.status, "
                    "r.headers.get('Content-Type'), await r.text()])).catch(e => done([0, '', String(e)]))", ics)
                check(answer[0] == 200 and answer[1].startswith("text/calendar") and
                      answer[2].startswith("BEGIN:VCALENDAR") and answer[2].count("BEGIN:VEVENT") > 100,
                      f"{name}: ICS link {ics}: {answer[0]} {answer[1]} {answer[2][:100]!r}")

                # A current station: flood, ebb and slack instead of high and low waters.
                box = d.find_element(By.ID, "q")
                box.clear()
                box.send_keys("Baltimore Harbor Approach")
                WebDriverWait(d, 20).until(EC.element_to_be_clickable(
                    (By.CSS_SELECTOR, f'#results li[data-key="{CURRENT}"]'))).click()
                wait_ready(d, f"{CURRENT} ")
                d.find_element(By.CSS_SELECTOR, '.tabs button[data-view="day"]').click()
                wait_ready(d, f"{CURRENT} day")
                WebDriverWait(d, 20).until(
                    lambda d: d.execute_script("const i = document.getElementById('day-chart');"
                                               "return i.complete && i.naturalWidth > 0"))
                got = [tuple(c.text for c in r.find_elements(By.TAG_NAME, "td"))
                       for r in d.find_elements(By.CSS_SELECTOR, "#day-table tbody tr")]
                got = [(t, v.split()[0], label) for t, label, v in got]
                want = cli_currents(a.ebbon, CURRENT)
                check(got == want and len(want) >= 4, f"{name}: the current's day on the page {got}, ebbon day {want}")
                check(d.find_element(By.ID, "ics").is_displayed(), f"{name}: no ICS link at a current station")
                d.save_screenshot(os.path.join(a.shots, f"{name}-current-day.png"))
                d.find_element(By.CSS_SELECTOR, '.tabs button[data-view="week"]').click()
                wait_ready(d, f"{CURRENT} week")
                d.save_screenshot(os.path.join(a.shots, f"{name}-current-week.png"))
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
