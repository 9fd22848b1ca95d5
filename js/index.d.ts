// Declarations of the package ebbon (index.js).

/** Number of harmonic constituents, and of minute heights in a day. */
export declare const CONSTITUENTS: 60;
export declare const MINUTES: 1440;
/** The module's zone: UTC+9, in minutes east of UTC. */
export declare const ZONE_MINUTES: 540;
/** The sunrise or sunset of a day on which it does not happen. */
export declare const NO_EVENT: -1440;
/** The 60 constituents, in the order of the amplitudes and phase lags. */
export declare const constituentNames: readonly string[];

/** The civil date of the local day (zone time UTC+9); each field stored as an int32. */
export interface EbbonDate {
    year: number;
    month: number;
    day: number;
}

/** Position (degrees and minutes, north and east positive, the minutes with the sign of the degrees) and mean level. */
export interface EbbonStation {
    latDeg: number;
    latMin: number;
    lonDeg: number;
    lonMin: number;
    meanLevel: number;
}

/** Sixty numbers in constituent order. */
export type Constants = ArrayLike<number>;

export interface EbbonDay {
    /** Element 60 * hour + minute: the height at hour:minute UTC+9, mean level included. */
    heights: Float32Array;
    /** Minutes after 00:00 UTC+9 (a float32 value), or NO_EVENT. */
    sunrise: number;
    sunset: number;
}

/** A station as `ebbon station X --format json` writes it (the fields the module needs). */
export interface StationJson {
    id?: string;
    name?: string;
    units?: string;
    lat_deg: number;
    lat_min: number;
    lon_deg: number;
    lon_min: number;
    mean_level: number;
    amplitudes: number[];
    phase_lags: number[];
    [other: string]: unknown;
}

export interface StationInputs {
    id: string;
    name: string;
    units: string;
    station: EbbonStation;
    amplitudes: Float32Array;
    phaseLags: Float32Array;
}

export interface Ebbon {
    /** One station-day, as the C function ebbon() computes it. */
    day(date: EbbonDate, station: EbbonStation, amplitudes: Constants, phaseLags: Constants): EbbonDay;
    /** One station-day of a station as `ebbon station X --format json` writes it (its text or the parsed object). */
    stationDay(json: string | StationJson, date: EbbonDate): EbbonDay;
    /** The instruction-set form in use: "simd128" or "scalar". */
    readonly form: string;
    /** The forms this module holds. */
    readonly forms: string[];
    /** For tests and benchmarks: use the named form from now on. */
    useForm(name: string): void;
}

/** Compiles the module (held in the package; nothing is fetched) and makes an instance. */
export declare function load(): Promise<Ebbon>;

/** The module's inputs of a station as `ebbon station X --format json` writes it. */
export declare function stationFromJson(json: string | StationJson): StationInputs;
