// The golden days in headless Chromium (Debian's chromium): the page
// test/browser.html, served from this package's folder by a server of this
// test on the loopback address, runs them with every form and posts its
// report back.  With EBBON_BROWSER_SCREENSHOT=FILE.png the page is also
// saved as a picture.  Skipped where no chromium is installed.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, sep } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const chromium = process.env.EBBON_CHROMIUM || "/usr/bin/chromium";
const root = fileURLToPath(new URL("..", import.meta.url));
const types = { ".html": "text/html", ".js": "text/javascript", ".jsonl": "text/plain", ".wasm": "application/wasm" };

// Serves the package's files; POST /report hands the page's report to `onReport`.
function serve(onReport) {
    const server = createServer((req, res) => {
        if (req.method === "POST" && req.url === "/report") {
            let body = "";
            req.on("data", (d) => (body += d));
            req.on("end", () => {
                res.end("ok");
                onReport(JSON.parse(body));
            });
            return;
        }
        const path = normalize(join(root, decodeURIComponent(new URL(req.url, "http://x").pathname)));
        if (!path.startsWith(root) || !existsSync(path) || path.endsWith(sep)) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, { "content-type": types[extname(path)] || "application/octet-stream" });
        res.end(readFileSync(path));
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Chromium in a process group of its own, so that its helper processes end
// with it.
function runChromium(args, profile) {
    const flags = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check"];
    flags.push("--disable-background-networking", "--disable-component-update", "--disable-sync");
    flags.push("--disable-extensions", "--disable-crash-reporter", "--disable-breakpad", `--user-data-dir=${profile}`);
    return spawn(chromium, [...flags, ...args], { stdio: ["ignore", "ignore", "pipe"], detached: true });
}

// Ends the browser's process group (if it still runs) and waits for it.
async function end(browser) {
    if (browser.exitCode === null && browser.signalCode === null) {
        browser.removeAllListeners("exit");
        const ended = new Promise((resolve) => browser.on("exit", resolve));
        process.kill(-browser.pid, "SIGTERM");
        await ended;
    } else {
        try {
            process.kill(-browser.pid, "SIGTERM");
        } catch {
            // the group has ended already
        }
    }
}

// A profile folder, removed once the browser's helpers have let go of it.
const removeProfile = (dir) => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });

test("the golden days in Chromium, bit for bit", { skip: !existsSync(chromium) && `no ${chromium}` }, async () => {
    const profile = mkdtempSync(join(tmpdir(), "ebbon-chromium-"));
    let stderr = "";
    let browser;
    let timer;
    let server;
    try {
        const report = await new Promise((resolve, reject) => {
            serve(resolve).then((s) => {
                server = s;
                const url = `http://127.0.0.1:${s.address().port}/test/browser.html`;
                browser = runChromium(["--remote-debugging-port=0", url], profile);
                browser.stderr.on("data", (d) => (stderr += d));
                browser.on("exit", (code) => reject(new Error(`chromium ended (${code}) first:\n${stderr}`)));
            });
            timer = setTimeout(() => reject(new Error(`no report from the page in 120 s:\n${stderr}`)), 120000);
        });
        // The picture first, so that a failing page is seen too.
        const shot = process.env.EBBON_BROWSER_SCREENSHOT;
        if (shot) {
            const url = `http://127.0.0.1:${server.address().port}/test/browser.html`;
            const args = ["--window-size=1100,1000", "--virtual-time-budget=30000", `--screenshot=${shot}`, url];
            const taking = runChromium(args, profile + "-shot");
            await new Promise((resolve) => taking.on("exit", resolve));
            await end(taking);
            removeProfile(profile + "-shot");
            assert.ok(existsSync(shot), `no screenshot ${shot}`);
        }
        assert.equal(report.error, null, report.error);
        assert.deepEqual(Object.keys(report.forms), ["scalar", "simd128"]);
        for (const [form, f] of Object.entries(report.forms)) {
            console.log(`chromium, form ${form}: ${f.days} days, ${f.values} values, ${f.differences} differ`);
            assert.equal(f.days, 26);
            assert.equal(f.differences, 0, `form ${form}:\n${f.firstDifferences.join("\n")}`);
        }
        console.log(report.userAgent);
    } finally {
        clearTimeout(timer);
        if (browser) await end(browser);
        server?.close();
        removeProfile(profile);
    }
});
