// The golden station-days (tests/data/golden/days.jsonl, copied into
// test/data/ by the build): every input and output as float32 bits.  Shared
// by the Node test and the browser page.

// The number whose float32 bits are the 8 hex digits.
export function floatOfBits(hex) {
    const u = new Uint32Array([parseInt(hex, 16)]);
    return new Float32Array(u.buffer)[0];
}

export function bitsOfFloat(x) {
    return new Uint32Array(new Float32Array([x]).buffer)[0].toString(16).padStart(8, "0");
}

export function parseGoldenDays(text) {
    return text
        .split("\n")
        .filter((line) => line.trim() !== "")
        .map((line) => JSON.parse(line));
}

// Runs every golden day with the given instance and its form in use; returns
// {values, differences, firstDifferences} where values counts the floats
// compared (1440 heights, sunrise, sunset a day) and firstDifferences lists
// up to 10 as text with got and want in full.
export function checkGoldenDays(ebbon, days) {
    let values = 0;
    let differences = 0;
    const firstDifferences = [];
    for (const g of days) {
        const [latDeg, latMin, lonDeg, lonMin, meanLevel] = g.station.map(floatOfBits);
        const r = ebbon.day(
            { year: g.date[0], month: g.date[1], day: g.date[2] },
            { latDeg, latMin, lonDeg, lonMin, meanLevel },
            g.amplitudes.map(floatOfBits),
            g.phase_lags.map(floatOfBits),
        );
        const got = [...Array.from(r.heights, bitsOfFloat), bitsOfFloat(r.sunrise), bitsOfFloat(r.sunset)];
        const want = [...g.heights, g.sunrise, g.sunset];
        for (let i = 0; i < want.length; ++i) {
            ++values;
            if (got[i] !== want[i]) {
                ++differences;
                if (firstDifferences.length < 10) {
                    const what = i < 1440 ? `height ${i}` : i === 1440 ? "sunrise" : "sunset";
                    firstDifferences.push(
                        `case ${g.case} (${g.note}) ${what}: got ${got[i]} (${floatOfBits(got[i])}), ` +
                            `want ${want[i]} (${floatOfBits(want[i])})`,
                    );
                }
            }
        }
    }
    return { values, differences, firstDifferences };
}
