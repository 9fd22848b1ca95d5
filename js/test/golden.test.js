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
