// The golden station-days, bit for bit, with every form of the module.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { load } from "../index.js";
import { checkGoldenDays, parseGoldenDays } from "./golden_days.js";

const days = parseGoldenDays(readFileSync(new URL("./data/days.jsonl", import.meta.url), "utf8"));

test("every form gives the golden bits", async () => {
    const ebbon = await load();
    assert.equal(days.length, 26);
    assert.deepEqual(ebbon.forms, ["scalar", "simd128"]);
    assert.equal(ebbon.form, "simd128", "the widest form is chosen at load");
    for (const form of ebbon.forms) {
        ebbon.useForm(form);
        const r = checkGoldenDays(ebbon, days);
        console.log(`form ${form}: ${days.length} days, ${r.values} values, ${r.differences} differ`);
        assert.equal(r.differences, 0, `form ${form}:\n${r.firstDifferences.join("\n")}`);
    }
});

// The features the module's code uses, as wasm-ld records them: SIMD128 and
// nothing else; relaxed SIMD (whose multiply-add may fuse and whose results
// may differ by engine) would show as +relaxed-simd.
test("the module uses SIMD128 alone among the instruction-set features", () => {
    const module = new WebAssembly.Module(readFileSync(new URL("../ebbon.wasm", import.meta.url)));
    const [section] = WebAssembly.Module.customSections(module, "target_features");
    const b = new Uint8Array(section);
    const features = [];
    for (let i = 1, k = 0; k < b[0]; ++k) {
        const length = b[i + 1];
        features.push(String.fromCharCode(b[i]) + new TextDecoder().decode(b.subarray(i + 2, i + 2 + length)));
        i += 2 + length;
    }
    assert.deepEqual(features, ["+simd128"]);
    assert.deepEqual(WebAssembly.Module.imports(module), []);
});
