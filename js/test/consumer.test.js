// The packed tarball, installed in a fresh project as a user installs it:
// its files, its README's first example run, and the same example type-
// checked against the declarations (when Debian's tsc is there).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

const packageDir = fileURLToPath(new URL("..", import.meta.url));
const dir = mkdtempSync(join(tmpdir(), "ebbon-consumer-"));
after(() => rmSync(dir, { recursive: true, force: true }));
const quiet = ["--no-audit", "--no-fund", "--no-update-notifier", "--loglevel=error"];
const npm = (args, cwd) => execFileSync("npm", [...args, ...quiet], { cwd, encoding: "utf8" });

const [packed] = JSON.parse(npm(["pack", "--json", "--pack-destination", dir], packageDir));
const tarball = join(dir, packed.filename);
writeFileSync(join(dir, "package.json"), JSON.stringify({ name: "consumer", private: true, type: "module" }));
npm(["install", "--offline", "--ignore-scripts", tarball], dir);
const readme = readFileSync(join(dir, "node_modules", "ebbon", "README.md"), "utf8");
const example = readme.match(/```js\n([\s\S]*?)```/)[1];

test("the tarball holds the module, the code, the declarations and the README, no tests", () => {
    const files = packed.files.map((f) => f.path).sort();
    assert.deepEqual(files, ["README.md", "ebbon-wasm.js", "ebbon.wasm", "index.d.ts", "index.js", "package.json"]);
});

test("the README's example runs in the fresh project", () => {
    writeFileSync(join(dir, "example.mjs"), example);
    const out = execFileSync(process.execPath, ["example.mjs"], { cwd: dir, encoding: "utf8" });
    assert.equal(out, "1 -1 389.5\n");
});

test("the README's example type-checks against the declarations", { skip: !existsSync("/usr/bin/tsc") }, () => {
    writeFileSync(join(dir, "example.mts"), example);
    const args = ["--noEmit", "--strict", "--module", "nodenext", "--moduleResolution", "nodenext"];
    try {
        execFileSync("/usr/bin/tsc", [...args, "--target", "es2022", "example.mts"], { cwd: dir, encoding: "utf8" });
    } catch (e) {
        assert.fail(`tsc: ${e.stdout}${e.stderr}`);
    }
});
