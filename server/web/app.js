// The tide page: finds a station as you type (or near you), then shows its
// day, week or month from /api/v1/predictions, in the station's own local
// time, with the curve drawn by the server (/api/v1/plot): high and low
// waters, the sun and the moon at a tide station; flood, ebb and slack at
// a current station.  The state lives
// in the address's fragment (#station=9447130&date=2025-01-15&view=day&units=ft)
// so that a view can be bookmarked and shared.
"use strict";

const $ = (id) => document.getElementById(id);
const state = { station: null, listing: null, date: null, view: "day", units: null };
let searchTimer = null;
let searchSerial = 0;
let renderSerial = 0;

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (k === "class") e.className = v;
    else if (k.startsWith("data-")) e.setAttribute(k, v);
    else e[k] = v;
  }
  for (const c of children) e.append(c instanceof Node ? c : document.createTextNode(String(c)));
  return e;
}

function say(text) { $("message").textContent = text || ""; }

async function getJSON(url) {
  const r = await fetch(url, { headers: { Accept: "application/json" } });
  const body = await r.json().catch(() => null);
  if (!r.ok) throw new Error(body && body.error ? body.error.message : `HTTP ${r.status}`);
  return body;
}

// Dates as YYYY-MM-DD, computed in UTC so that the browser's own zone
// never moves them.
function parseDate(s) { const [y, m, d] = s.split("-").map(Number); return new Date(Date.UTC(y, m - 1, d)); }
function fmtDate(d) { return d.toISOString().slice(0, 10); }
function addDays(s, n) { const d = parseDate(s); d.setUTCDate(d.getUTCDate() + n); return fmtDate(d); }
function todayIn(zone) {
  try {
    return new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" })
      .format(new Date());
  } catch (e) {
    return fmtDate(new Date(Date.now() - new Date().getTimezoneOffset() * 60000));
  }
}
function longDate(s, opts) {
  return parseDate(s).toLocaleDateString(undefined, Object.assign({ timeZone: "UTC" }, opts ||
    { weekday: "long", year: "numeric", month: "long", day: "numeric" }));
}

// --- the search -----------------------------------------------------------

function showResults(list) {
  const ul = $("results");
  ul.replaceChildren();
  for (const s of list) {
    const li = el("li", { role: "option", "data-key": s.key },
      s.name, el("span", { class: "id" }, s.key));
    if (s.distance_km !== undefined) li.prepend(el("span", { class: "km" }, `${s.distance_km} km`));
    li.addEventListener("click", () => pick(s));
    ul.append(li);
  }
  ul.hidden = list.length === 0;
}

async function search(url) {
  const serial = ++searchSerial;
  try {
    const list = await getJSON(url);
    if (serial !== searchSerial) return;  // a later keystroke has asked again
    showResults(list);
    say(list.length ? "" : "No station found.");
  } catch (e) {
    say(e.message);
  }
}

function onType() {
  clearTimeout(searchTimer);
  const q = $("q").value.trim();
  if (q.length < 2) { showResults([]); return; }
  searchTimer = setTimeout(() => search(`/api/v1/stations?kind=all&limit=12&q=${encodeURIComponent(q)}`), 120);
}

function nearMe() {
  if (!navigator.geolocation) { say("This browser gives no position."); return; }
  say("Asking for your position…");
  navigator.geolocation.getCurrentPosition(
    (p) => {
      say("");
      const { latitude, longitude } = p.coords;
      search(`/api/v1/stations?kind=all&limit=12&near=${latitude.toFixed(4)},${longitude.toFixed(4)}`);
    },
    (e) => say(`No position: ${e.message}`),
    { timeout: 15000, maximumAge: 600000 });
}

function onSearchKey(ev) {
  const items = [...$("results").children];
  if (!items.length) return;
  let i = items.findIndex((li) => li.getAttribute("aria-selected") === "true");
  if (ev.key === "ArrowDown" || ev.key === "ArrowUp") {
    ev.preventDefault();
    if (i >= 0) items[i].removeAttribute("aria-selected");
    i = ev.key === "ArrowDown" ? Math.min(items.length - 1, i + 1) : Math.max(0, i - 1);
    items[i].setAttribute("aria-selected", "true");
    items[i].scrollIntoView({ block: "nearest" });
  } else if (ev.key === "Enter") {
    (items[Math.max(0, i)]).click();
  } else if (ev.key === "Escape") {
    showResults([]);
  }
}

function pick(listing) {
  showResults([]);
  $("q").value = listing.name;
  state.listing = listing;
  state.station = listing.key;
  state.date = todayIn(listing.zone);
  state.units = defaultUnits(listing);
  go();
}

// --- the views ------------------------------------------------------------

function span() {
  if (state.view === "week") return [state.date, addDays(state.date, 6)];
  if (state.view === "month") {
    const first = state.date.slice(0, 8) + "01";
    const d = parseDate(first);
    d.setUTCMonth(d.getUTCMonth() + 1);
    d.setUTCDate(0);
    return [first, fmtDate(d)];
  }
  return [state.date, state.date];
}

function query(extra) {
  const p = new URLSearchParams({ station: state.station, units: state.units });
  for (const [k, v] of Object.entries(extra)) p.set(k, v);
  return p.toString();
}

// A current station's speeds are in knots or m/s, a tide station's heights
// in feet or metres.
function isCurrent() { return !!state.listing && state.listing.kind === "current"; }
function defaultUnits(listing) {
  if (listing.kind === "current") return "knots";
  return listing.units === "m" ? "m" : "ft";
}
function unitChoices() {
  return isCurrent() ? [["knots", "knots"], ["m/s", "m/s"]] : [["ft", "feet"], ["m", "metres"]];
}
function fixUnits() {
  const choices = unitChoices();
  if (!choices.some(([v]) => v === state.units)) state.units = choices[0][0];
  const sel = $("units");
  if ([...sel.options].map((o) => o.value).join() !== choices.map(([v]) => v).join())
    sel.replaceChildren(...choices.map(([v, t]) => el("option", { value: v }, t)));
  sel.value = state.units;
}

function hm(e) { return e.time.slice(0, 5); }
function height(e) { return `${e.height.toFixed(2)} ${state.units}`; }
function tideEvents(list) { return list.filter((e) => e.event === "high" || e.event === "low"); }
// A current station's events: {kind, time, speed, direction}.
const currentLabels = {
  flood_begins: "slack, flood begins", ebb_begins: "slack, ebb begins", max_flood: "max flood",
  max_ebb: "max ebb", min_flood: "min flood", min_ebb: "min ebb",
};
const currentShort = { flood_begins: "S", ebb_begins: "S", max_flood: "F", max_ebb: "E", min_flood: "f", min_ebb: "e" };
function currentClass(e) {
  return e.kind.endsWith("_begins") ? "slack" : e.kind.endsWith("flood") ? "flood" : "ebb";
}
function speed(e, digits) { return `${(e.speed === 0 ? 0 : e.speed).toFixed(digits)} ${state.units}`; }
const moonNames = { new: "new moon", first_quarter: "first quarter", full: "full moon", last_quarter: "last quarter" };
function moonEvents(list) { return list.filter((e) => e.event in moonNames || e.event === "moonrise" || e.event === "moonset"); }
function byDate(events) {
  const m = new Map();
  for (const e of events) { if (!m.has(e.date)) m.set(e.date, []); m.get(e.date).push(e); }
  return m;
}

// The moon's line of a day: its phase and lit fraction (the day's JSON
// `moon`), its rises and sets, and a principal phase at its time.
function moonLine(events, moon) {
  const parts = [];
  const named = events.find((e) => e.event in moonNames);
  if (named) parts.push(`${moonNames[named.event]} at ${hm(named)}`);
  else if (moon) parts.push(moon.phase.replace(/_/g, " "));
  if (moon) parts.push(`${Math.round(moon.illuminated * 100)} % lit at noon`);
  const times = (kind) => events.filter((e) => e.event === kind).map(hm);
  const rises = times("moonrise"), sets = times("moonset");
  const allDay = moon && moon.all_day ? `moon ${moon.all_day} all day` : "";
  parts.push(rises.length ? `rises ${rises.join(", ")}` : allDay || "no moonrise");
  parts.push(sets.length ? `sets ${sets.join(", ")}` : allDay || "no moonset");
  return `Moon: ${[...new Set(parts)].join(" · ")}`;
}

function renderDay(events, moon) {
  $("day-title").textContent = longDate(state.date);
  const tbody = $("day-table").tBodies[0];
  tbody.replaceChildren();
  $("day-table").tHead.rows[0].cells[2].textContent = isCurrent() ? "Speed" : "Height";
  if (isCurrent()) {
    for (const e of events)
      tbody.append(el("tr", { class: currentClass(e), "data-event": e.kind },
        el("td", {}, hm(e)), el("td", {}, currentLabels[e.kind] || e.kind), el("td", { class: "num" }, speed(e, 2))));
    $("moon-line").textContent = "";
  } else {
    for (const e of events.filter((x) => !moonEvents([x]).length)) {
      const tide = e.event === "high" || e.event === "low";
      tbody.append(el("tr", { class: tide ? e.event : "sun", "data-event": e.event },
        el("td", {}, hm(e)), el("td", {}, e.event), el("td", { class: "num" }, tide ? height(e) : "")));
    }
    $("moon-line").textContent = moonLine(moonEvents(events), moon);
  }
  if (!events.length) tbody.append(el("tr", {}, el("td", { colSpan: 3 }, "No events this day.")));
  $("day-chart").src = `/api/v1/plot?${query({ begin: state.date, days: 1 })}`;
}

// A day's events in a week row or a month cell.
function compact(list, cell) {
  if (isCurrent())
    return list.filter((x) => x.kind.startsWith("max") || x.kind.endsWith("begins")).map((x) =>
      el("span", { class: `ev ${currentClass(x)}` },
        `${currentShort[x.kind]} ${hm(x)}${x.speed ? " " + x.speed.toFixed(1) : ""}`));
  const out = tideEvents(list).map((x) => el("span", { class: `ev ${x.event}` },
    `${x.event === "high" ? "H" : "L"} ${hm(x)} ${cell ? x.height.toFixed(1) : height(x)}`));
  for (const x of list.filter((x) => x.event in moonNames))
    out.push(el("span", { class: "ev moon" }, `${moonNames[x.event]} ${hm(x)}`));
  return out;
}

function renderWeek(events) {
  const [b, e] = span();
  const short = { weekday: "short", month: "long", day: "numeric" };
  $("week-title").textContent = `${longDate(b, short)} – ${longDate(e, Object.assign({ year: "numeric" }, short))}`;
  $("week-chart").src = `/api/v1/plot?${query({ begin: b, days: 7 })}`;
  const days = byDate(events);
  const tbody = $("week-table").tBodies[0];
  tbody.replaceChildren();
  for (let d = b; d <= e; d = addDays(d, 1)) {
    const list = days.get(d) || [];
    const tides = el("td", {}, ...compact(list, false)), sun = el("td", {});
    for (const x of list.filter((x) => x.event === "sunrise" || x.event === "sunset"))
      sun.append(el("span", { class: "ev" }, `${x.event === "sunrise" ? "↑" : "↓"} ${hm(x)}`));
    const open = el("button", { class: "dnum", type: "button" }, longDate(d, { weekday: "short", month: "short", day: "numeric" }));
    open.addEventListener("click", () => { state.date = d; state.view = "day"; go(); });
    tbody.append(el("tr", {}, el("td", {}, open), tides, sun));
  }
}

function renderMonth(events) {
  const [b, e] = span();
  $("month-title").textContent = `${state.listing ? state.listing.name + " — " : ""}${longDate(b, { month: "long", year: "numeric" })}`;
  const days = byDate(events);
  const tbody = $("month-table").tBodies[0];
  tbody.replaceChildren();
  const today = state.listing ? todayIn(state.listing.zone) : "";
  // Weeks from Monday: the days before the 1st and after the last are blank.
  const lead = (parseDate(b).getUTCDay() + 6) % 7;
  let row = el("tr", {});
  for (let i = 0; i < lead; i++) row.append(el("td", { class: "other" }));
  for (let d = b; d <= e; d = addDays(d, 1)) {
    const cell = el("td", { class: d === today ? "today" : "", "data-date": d });
    const open = el("button", { class: "dnum", type: "button" }, String(Number(d.slice(8))));
    open.addEventListener("click", () => { state.date = d; state.view = "day"; go(); });
    cell.append(open, ...compact(days.get(d) || [], true));
    row.append(cell);
    if (row.children.length === 7) { tbody.append(row); row = el("tr", {}); }
  }
  if (row.children.length) {
    while (row.children.length < 7) row.append(el("td", { class: "other" }));
    tbody.append(row);
  }
}

async function render() {
  const serial = ++renderSerial;
  $("station-view").hidden = false;
  for (const v of ["day", "week", "month"]) $(`${v}-view`).hidden = v !== state.view;
  for (const t of document.querySelectorAll(".tabs button"))
    t.setAttribute("aria-selected", String(t.dataset.view === state.view));
  $("date").value = state.date;
  const [b, e] = span();
  try {
    if (!state.listing || state.listing.key !== state.station)
      state.listing = await getJSON(`/api/v1/stations/${encodeURIComponent(state.station)}`);
    const l = state.listing;
    fixUnits();
    $("csv").href = `/api/v1/predictions?${query({ begin: b, end: e, interval: 6, format: "csv" })}`;
    $("csv").download = `${state.station}-${b}.csv`.replace(/[^A-Za-z0-9._-]/g, "_");
    // A calendar file of the tides or the currents, with the sun and the moon.
    $("ics").href = `/api/v1/predictions?${query({ begin: b, end: e, format: "ics", ics_sun: "true", ics_moon: "true" })}`;
    $("ics").download = `${state.station}-${b}.ics`.replace(/[^A-Za-z0-9._-]/g, "_");
    $("week-table").tHead.rows[0].cells[1].textContent = isCurrent() ? "Flood, ebb and slack" : "High and low waters";
    $("station-name").textContent = l.name;
    $("station-meta").textContent =
      `${l.key} · ${Math.abs(l.latitude).toFixed(4)}°${l.latitude >= 0 ? "N" : "S"} ` +
      `${Math.abs(l.longitude).toFixed(4)}°${l.longitude >= 0 ? "E" : "W"} · ${l.zone} · ${l.kind}`;
    $("source").textContent = `Constants: ${l.source}, licence ${l.license}.`;
    document.title = `${l.name} — EBBON tides`;
    // The day view also asks for the day itself, for the moon's phase.
    const [data, whole] = await Promise.all([
      getJSON(`/api/v1/predictions?${query({ begin: b, end: e, interval: "hilo" })}`),
      state.view === "day" && !isCurrent() ? getJSON(`/api/v1/predictions?${query({ begin: b, interval: 60 })}`) : null]);
    if (serial !== renderSerial) return;
    say("");
    if (state.view === "day") renderDay(data.events, whole && whole.days[0] ? whole.days[0].moon : null);
    else if (state.view === "week") renderWeek(data.events);
    else renderMonth(data.events);
    document.body.dataset.ready = `${state.station} ${state.view} ${state.date}`;
  } catch (err) {
    if (serial === renderSerial) say(err.message);
  }
}

// --- the address ----------------------------------------------------------

function go() {
  const p = new URLSearchParams({ station: state.station, date: state.date, view: state.view, units: state.units });
  const hash = `#${p}`;
  if (location.hash !== hash) history.pushState(null, "", hash);
  render();
}

function fromHash() {
  const p = new URLSearchParams(location.hash.slice(1));
  if (!p.get("station")) return false;
  state.station = p.get("station");
  state.date = /^\d{4}-\d\d-\d\d$/.test(p.get("date") || "") ? p.get("date") : todayIn("UTC");
  state.view = ["day", "week", "month"].includes(p.get("view")) ? p.get("view") : "day";
  state.units = ["ft", "m", "knots", "m/s"].includes(p.get("units")) ? p.get("units") : "ft";
  return true;
}

function step(sign) {
  if (state.view === "month") {
    const d = parseDate(state.date.slice(0, 8) + "01");
    d.setUTCMonth(d.getUTCMonth() + sign);
    state.date = fmtDate(d);
  } else state.date = addDays(state.date, sign * (state.view === "week" ? 7 : 1));
  go();
}

document.addEventListener("DOMContentLoaded", () => {
  $("q").addEventListener("input", onType);
  $("q").addEventListener("keydown", onSearchKey);
  $("near").addEventListener("click", nearMe);
  $("prev").addEventListener("click", () => step(-1));
  $("next").addEventListener("click", () => step(1));
  $("today").addEventListener("click", () => { state.date = todayIn(state.listing ? state.listing.zone : "UTC"); go(); });
  $("date").addEventListener("change", () => { if ($("date").value) { state.date = $("date").value; go(); } });
  $("units").addEventListener("change", () => { state.units = $("units").value; go(); });
  $("print").addEventListener("click", () => window.print());
  for (const t of document.querySelectorAll(".tabs button"))
    t.addEventListener("click", () => { state.view = t.dataset.view; go(); });
  document.addEventListener("click", (ev) => { if (!ev.target.closest(".search")) showResults([]); });
  window.addEventListener("popstate", () => { if (fromHash()) render(); });
  if (fromHash()) render();
  else $("q").focus();
});
