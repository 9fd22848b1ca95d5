// The 214 station-days of tests/dll_hosts/station_days.c, written by the
// module in WebAssembly as the Linux build's host.linux_outputs writes them
// (test/data/write_outputs.wasm: that writer and the module, a WASI program),
// run under Node's WASI: the SHA-256 of the file is the one recorded for the
// Linux build (tests/dll_hosts/linux_outputs.sha256), so 308,160 heights and
// 428 sun times are the native bits.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { WASI } from "node:wasi";

test("the 214 station-days give the Linux build's outputs, bit for bit", async () => {
    const dir = mkdtempSync(join(tmpdir(), "ebbon-outputs-"));
    try {
        const wasi = new WASI({
            version: "preview1",
            args: ["write_outputs", "/out/outputs.txt"],
            preopens: { "/out": dir },
            returnOnExit: true,
        });
        const bytes = readFileSync(new URL("./data/write_outputs.wasm", import.meta.url));
        const { instance } = await WebAssembly.instantiate(bytes, wasi.getImportObject());
        assert.equal(wasi.start(instance), 0);
        const text = readFileSync(join(dir, "outputs.txt"));
        const want = readFileSync(new URL("./data/linux_outputs.sha256", import.meta.url), "utf8").split(" ")[0];
        assert.match(text.toString("latin1", 0, 20), /^ebbon-outputs 214\n/);
        const got = createHash("sha256").update(text).digest("hex");
        if (got !== want) {
            // Where they part, when the Linux build's file is at hand
            // (EBBON_LINUX_OUTPUTS, which the stage sets).
            let where = "set EBBON_LINUX_OUTPUTS to the Linux build's ebbon_linux_outputs.txt to see where";
            const linux = process.env.EBBON_LINUX_OUTPUTS;
            if (linux && existsSync(linux)) {
                const a = text.toString("latin1").split("\n");
                const b = readFileSync(linux, "latin1").split("\n");
                const i = a.findIndex((line, k) => line !== b[k]);
                const lastCase = a.slice(0, i + 1).findLast((line) => line.startsWith("case ")) ?? "";
                where = `first difference at line ${i + 1} (${lastCase}): got ${a[i]}, want ${b[i]}`;
            }
            assert.fail(`SHA-256 ${got}, want ${want} (tests/dll_hosts/linux_outputs.sha256); ${where}`);
        }
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});
