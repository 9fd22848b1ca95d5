// ebbon for JavaScript: the module (include/ebbon.h) compiled to
// WebAssembly, the same bits as every native build, in Node and in browsers.
//
// One call predicts one station-day in zone time UTC+9: the 1440 minute
// heights and the sunrise and sunset, exactly as the C function ebbon()
// writes them (float32 values; -1440 for an event that does not happen).
// The module is held in this package as base64 (ebbon-wasm.js) and compiled
// by load(); nothing is read from disk or fetched at run time.
import moduleBase64 from "./ebbon-wasm.js";

export const CONSTITUENTS = 60;
export const MINUTES = 1440;
// The module's zone, minutes east of UTC, and its marker of "no event".
export const ZONE_MINUTES = 540;
export const NO_EVENT = -1440;

// The 60 constituents, in the order of the amplitudes and phase lags.
export const constituentNames = Object.freeze(
    ("Sa Ssa Mm MSf Mf 2Q1 sigma1 Q1 rho1 O1 MP1 M1 chi1 pi1 P1 S1 K1 psi1 phi1 theta1 J1 SO1 OO1 OQ2 MNS2 " +
        "2N2 mu2 N2 nu2 OP2 M2 MKS2 lambda2 L2 T2 S2 R2 K2 MSN2 KJ2 2SM2 MO3 M3 SO3 MK3 SK3 MN4 M4 SN4 MS4 " +
        "MK4 S4 SK4 2MN6 M6 MSN6 2MS6 2MK6 2SM6 MSK6").split(" "),
);

// Float32 indices of the call's blocks in linear memory, from the address
// ebbon_block() gives (js/wasm/glue.cpp): date @0 (3 int32), station @12
// (7 floats: lat_deg, lat_min, lon_deg, lon_min, mean_level, sunrise,
// sunset), amplitudes @40, phase lags @280, heights @520.
const STATION = 3;
const SUNRISE = STATION + 5;
const SUNSET = STATION + 6;
const AMPLITUDES = 10;
const PHASE_LAGS = 70;
const HEIGHTS = 130;

function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

function field(object, name, what) {
    const v = object?.[name];
    if (typeof v !== "number") {
        throw new TypeError(`${what}.${name} must be a number, got ${v === undefined ? "nothing" : typeof v}`);
    }
    return v;
}

function constants(values, what) {
    if (values == null || typeof values.length !== "number" || values.length !== CONSTITUENTS) {
        throw new RangeError(`${what} must hold ${CONSTITUENTS} numbers, got ${values?.length ?? values}`);
    }
    return values;
}

class Ebbon {
    #exports;
    #block;
    #i32;
    #f32;

    constructor(instance) {
        this.#exports = instance.exports;
        // The module's own start-up: the choice of form.
        this.#exports.__wasm_call_ctors();
        this.#block = this.#exports.ebbon_block();
        // The module never grows its memory, so the views stay valid.
        const buffer = this.#exports.memory.buffer;
        this.#i32 = new Int32Array(buffer, this.#block, 3);
        this.#f32 = new Float32Array(buffer, this.#block, HEIGHTS + MINUTES);
    }

    // One station-day, as ebbon() computes it.  date: {year, month, day},
    // numbers stored as int32 (as an Int32Array stores them: truncated, modulo
    // 2^32); station: {latDeg, latMin, lonDeg, lonMin, meanLevel}, numbers
    // rounded to float32; amplitudes, phaseLags: 60 numbers each (arrays or
    // Float32Arrays), rounded to float32.  Malformed values are the module's
    // to handle, as in C (month 13 is the next January, NaN latitude gives
    // no sun events, ...).
    day(date, station, amplitudes, phaseLags) {
        const i32 = this.#i32;
        const f32 = this.#f32;
        i32[0] = field(date, "year", "date");
        i32[1] = field(date, "month", "date");
        i32[2] = field(date, "day", "date");
        f32[STATION] = field(station, "latDeg", "station");
        f32[STATION + 1] = field(station, "latMin", "station");
        f32[STATION + 2] = field(station, "lonDeg", "station");
        f32[STATION + 3] = field(station, "lonMin", "station");
        f32[STATION + 4] = field(station, "meanLevel", "station");
        f32.set(constants(amplitudes, "amplitudes"), AMPLITUDES);
        f32.set(constants(phaseLags, "phaseLags"), PHASE_LAGS);
        const b = this.#block;
        this.#exports.ebbon(b, b + 4 * STATION, b + 4 * AMPLITUDES, b + 4 * PHASE_LAGS, b + 4 * HEIGHTS);
        return {
            heights: f32.slice(HEIGHTS, HEIGHTS + MINUTES),
            sunrise: f32[SUNRISE],
            sunset: f32[SUNSET],
        };
    }

    // One station-day of a station as `ebbon station X --format json`
    // writes it (text or parsed).
    stationDay(json, date) {
        const s = stationFromJson(json);
        return this.day(date, s.station, s.amplitudes, s.phaseLags);
    }

    // The instruction-set form in use ("simd128" or "scalar"); every form
    // gives the same bits.
    get form() {
        return this.#formName(this.#exports.ebbon_form());
    }

    // The forms this module holds.
    get forms() {
        const names = [];
        const current = this.#exports.ebbon_form();
        for (let f = 0; ; ++f) {
            const name = this.#formName(f);
            if (name === "unknown") break;
            if (this.#exports.ebbon_force_form(f)) names.push(name);
        }
        this.#exports.ebbon_force_form(current);
        return names;
    }

    // For tests and benchmarks: uses the named form from now on.
    useForm(name) {
        for (let f = 0; ; ++f) {
            const n = this.#formName(f);
            if (n === "unknown") break;
            if (n === name && this.#exports.ebbon_force_form(f)) return;
        }
        throw new RangeError(`form ${name} is not in this module (it has ${this.forms.join(", ")})`);
    }

    #formName(f) {
        const bytes = new Uint8Array(this.#exports.memory.buffer);
        let p = this.#exports.ebbon_form_name(f);
        let s = "";
        while (bytes[p] !== 0) s += String.fromCharCode(bytes[p++]);
        return s;
    }
}

// Compiles the module and makes an instance with its own memory: one call
// at a time per instance.
export async function load() {
    const { instance } = await WebAssembly.instantiate(decodeBase64(moduleBase64), {});
    return new Ebbon(instance);
}

// The float32 that the program wrote as this number's text.  The program
// writes each float in the shortest text that reads back to it as a float;
// JSON.parse reads the text as a double, and rounding that double to
// float32 gives the same float for every finite float but two: the text
// 7.038531e-26 lies so close to the midpoint between two floats that its
// double falls on the other side (checked over all 2^32 bit patterns).
const TWICE_ROUNDED = 7.038531e-26;
const TWICE_ROUNDED_FLOAT = new Float32Array(new Uint32Array([0x15ae43fd]).buffer)[0];
function writtenFloat(x) {
    return Math.abs(x) === TWICE_ROUNDED ? Math.sign(x) * TWICE_ROUNDED_FLOAT : x;
}

// A station as `ebbon station X --format json` writes it, in the form day()
// takes: {id, name, units, station, amplitudes, phaseLags}.
export function stationFromJson(json) {
    const s = typeof json === "string" ? JSON.parse(json) : json;
    if (s == null || typeof s !== "object") throw new TypeError("a station must be a JSON object");
    const what = `station ${s.id ?? s.name ?? ""}`.trim();
    return {
        id: s.id ?? "",
        name: s.name ?? "",
        units: s.units ?? "",
        station: {
            latDeg: writtenFloat(field(s, "lat_deg", what)),
            latMin: writtenFloat(field(s, "lat_min", what)),
            lonDeg: writtenFloat(field(s, "lon_deg", what)),
            lonMin: writtenFloat(field(s, "lon_min", what)),
            meanLevel: writtenFloat(field(s, "mean_level", what)),
        },
        amplitudes: Float32Array.from(constants(s.amplitudes, `${what}: amplitudes`), writtenFloat),
        phaseLags: Float32Array.from(constants(s.phase_lags, `${what}: phase_lags`), writtenFloat),
    };
}
