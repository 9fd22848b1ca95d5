// What the JavaScript layer adds around the export: the conversion of its
// arguments, the station JSON of `ebbon station --format json`, and the
// module's own handling of malformed input passed through unchanged.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { NO_EVENT, constituentNames, load, stationFromJson } from "../index.js";
import { bitsOfFloat, parseGoldenDays } from "./golden_days.js";

const ebbon = await load();
const s2Only = () => {
    const a = new Array(60).fill(0);
    a[constituentNames.indexOf("S2")] = 1;
    return a;
};
const zeros = () => new Array(60).fill(0);
const osaka = { latDeg: 35, latMin: 30, lonDeg: 135, lonMin: 0, meanLevel: 0 };
const bits = (r) => [...Array.from(r.heights, bitsOfFloat), bitsOfFloat(r.sunrise), bitsOfFloat(r.sunset)];

test("S2 alone: the heights and sunrise of the C example", () => {
    const r = ebbon.day({ year: 2024, month: 3, day: 1 }, osaka, s2Only(), zeros());
    assert.ok(r.heights instanceof Float32Array && r.heights.length === 1440);
    assert.deepEqual([r.heights[0], r.heights[360], r.sunrise], [1, -1, 389.5]);
});

test("numbers are rounded to float32 and arrays may be plain or Float32Array", () => {
    const date = { year: 2024, month: 3, day: 1 };
    const want = bits(ebbon.day(date, osaka, Float32Array.from(s2Only()), new Float32Array(60)));
    const near = { ...osaka, latMin: 30 + 1e-7 }; // the same float32 as 30
    assert.deepEqual(bits(ebbon.day(date, near, s2Only(), zeros())), want);
    assert.deepEqual(bits(ebbon.day({ year: 2024.9, month: 3, day: 1 }, osaka, s2Only(), zeros())), want);
});

test("malformed dates and values are the module's to handle, as in C", () => {
    const day = (date, station = osaka, amplitudes = s2Only()) => ebbon.day(date, station, amplitudes, zeros());
    // [date, the date it counts as]
    const sameDays = [
        [{ year: 2024, month: 13, day: 1 }, { year: 2025, month: 1, day: 1 }],
        [{ year: 2024, month: 1, day: 0 }, { year: 2023, month: 12, day: 31 }],
        [{ year: 2024, month: 1, day: 32 }, { year: 2024, month: 2, day: 1 }],
        [{ year: 2024, month: 0, day: 5 }, { year: 2024, month: 1, day: 5 }],
    ];
    for (const [given, counted] of sameDays) {
        assert.deepEqual(bits(day(given)), bits(day(counted)), JSON.stringify(given));
    }
    const noLatitude = day({ year: 2024, month: 3, day: 1 }, { ...osaka, latDeg: NaN });
    assert.deepEqual([noLatitude.sunrise, noLatitude.sunset], [NO_EVENT, NO_EVENT]);
    const nanAmplitude = s2Only();
    nanAmplitude[0] = NaN;
    assert.ok(day({ year: 2024, month: 3, day: 1 }, osaka, nanAmplitude).heights.every(Number.isNaN));
});

test("missing fields and arrays of another length are errors of the caller", () => {
    const date = { year: 2024, month: 3, day: 1 };
    assert.throws(() => ebbon.day({ year: 2024, month: 3 }, osaka, s2Only(), zeros()), TypeError);
    assert.throws(() => ebbon.day(date, { ...osaka, meanLevel: "0" }, s2Only(), zeros()), TypeError);
    assert.throws(() => ebbon.day(date, osaka, s2Only().slice(1), zeros()), RangeError);
    assert.throws(() => ebbon.day(date, osaka, s2Only(), undefined), RangeError);
    assert.throws(() => ebbon.useForm("avx512"), RangeError);
});

// test/data/apra-harbor.json is `ebbon station --format json` of the
// built-in station, whose inputs are those of golden case 0.
test("a station as `ebbon station --format json` writes it gives the golden day", () => {
    const json = readFileSync(new URL("./data/apra-harbor.json", import.meta.url), "utf8");
    const st = stationFromJson(json);
    assert.equal(st.name, "Apra Harbor, Guam");
    assert.equal(st.units, "cm");
    const golden = parseGoldenDays(readFileSync(new URL("./data/days.jsonl", import.meta.url), "utf8"))[0];
    const r = ebbon.stationDay(json, { year: golden.date[0], month: golden.date[1], day: golden.date[2] });
    assert.deepEqual(bits(r), [...golden.heights, golden.sunrise, golden.sunset]);
    assert.throws(() => stationFromJson({ ...JSON.parse(json), phase_lags: [1, 2] }), RangeError);
    // The one text whose double rounds to another float (and its negative).
    const tiny = stationFromJson(json.replace('"amplitudes":[7.0104,', '"amplitudes":[7.038531e-26,'));
    const back = stationFromJson(json.replace('"lat_min":26.604,', '"lat_min":-7.038531e-26,'));
    assert.deepEqual([bitsOfFloat(tiny.amplitudes[0]), bitsOfFloat(back.station.latMin)], ["15ae43fd", "95ae43fd"]);
});
