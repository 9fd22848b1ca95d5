// node make_package.mjs <repository> <ebbon.wasm> <folder> <write_outputs.wasm>
//
// Lays out the npm package in <folder>: the files of js/ (not wasm/, the
// module's sources), ebbon.wasm, ebbon-wasm.js (the module as a base64
// string, so that the package loads it without reading a file or fetching
// anything, in Node and in browsers alike), and for the tests only, outside
// the packed files, in test/data/: the golden days, and the writer of the
// 214 station-days' outputs with the SHA-256 of the Linux build's.
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [source, wasm, folder, writer] = process.argv.slice(2);
rmSync(folder, { recursive: true, force: true });
cpSync(join(source, "js"), folder, { recursive: true, filter: (p) => !p.startsWith(join(source, "js", "wasm")) });
mkdirSync(join(folder, "test", "data"), { recursive: true });
cpSync(join(source, "tests", "data", "golden", "days.jsonl"), join(folder, "test", "data", "days.jsonl"));
cpSync(join(source, "tests", "dll_hosts", "linux_outputs.sha256"), join(folder, "test", "data", "linux_outputs.sha256"));
cpSync(writer, join(folder, "test", "data", "write_outputs.wasm"));
const bytes = readFileSync(wasm);
cpSync(wasm, join(folder, "ebbon.wasm"));
writeFileSync(
    join(folder, "ebbon-wasm.js"),
    "// The module ebbon.wasm (" + bytes.length + " bytes), base64.  Made by the build; do not edit.\n" +
        'export default "' + bytes.toString("base64") + '";\n',
);
