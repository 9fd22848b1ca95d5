// node bench/call.mjs [native.json]
//
// Time of one call of the WebAssembly module in Node, each form: the
// station-day of bench/ebbon_bench.cpp's ebbon/<form> (1 March 2024, a
// Guam-like position, every constituent present), the fastest of 7 rounds
// of 500 calls after 500 to warm up.  Given the JSON output of that
// benchmark (--benchmark_format=json), prints one table with the native
// forms' times beside these.
import { readFileSync } from "node:fs";

import { load } from "../index.js";

const ebbon = await load();
const date = { year: 2024, month: 3, day: 1 };
const station = { latDeg: 13, latMin: 26, lonDeg: 144, lonMin: 39, meanLevel: 50 };
const amplitudes = Float32Array.from({ length: 60 }, (_, i) => 1 / (1 + (i % 20)));
const phaseLags = Float32Array.from({ length: 60 }, (_, i) => (i * 137) % 360);

const rows = [];
for (const form of ebbon.forms) {
    ebbon.useForm(form);
    for (let i = 0; i < 500; ++i) ebbon.day(date, station, amplitudes, phaseLags);
    let best = Infinity;
    for (let round = 0; round < 7; ++round) {
        const t0 = process.hrtime.bigint();
        for (let i = 0; i < 500; ++i) ebbon.day(date, station, amplitudes, phaseLags);
        best = Math.min(best, Number(process.hrtime.bigint() - t0) / 500 / 1000);
    }
    rows.push({ what: `WebAssembly in Node ${process.version}, ${form}`, us: best });
}

if (process.argv[2]) {
    const native = JSON.parse(readFileSync(process.argv[2], "utf8"));
    // ebbon/<form>/repeats:7_min, in microseconds; a form this processor lacks has none.
    const mins = native.benchmarks.filter((b) => b.aggregate_name === "min" && /^ebbon\/[a-z0-9]+\//.test(b.name));
    const order = ["scalar", "sse2", "avx2", "avx512"];
    const native_rows = mins.map((b) => ({ form: b.name.split("/")[1], us: b.real_time }));
    native_rows.sort((a, b) => order.indexOf(a.form) - order.indexOf(b.form));
    rows.unshift(...native_rows.map((r) => ({ what: `native, ${r.form}`, us: r.us })));
}
const scalar = rows.find((r) => r.what === "native, scalar")?.us;
console.log("| one call, the same station-day | µs | × native scalar |");
console.log("|---|---|---|");
for (const r of rows) {
    const ratio = scalar ? (r.us / scalar).toFixed(2) : "";
    console.log(`| ${r.what} | ${r.us.toFixed(1)} | ${ratio} |`);
}
