"""Starting ebbon-serve for a test (on a free port of the loopback, its
stderr, the access log, collected; stopped by its process id), and the
tests' record of failures."""
import re
import signal
import subprocess
import sys
import threading

FAILURES = []


def check(ok, what):
    """Notes a failure, says it on stderr, and goes on."""
    if not ok:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


class Server:
    """ebbon-serve on a free port of the loopback, its stderr collected."""

    def __init__(self, program, *args):
        self.proc = subprocess.Popen([program, "--port", "0", *args], stderr=subprocess.PIPE, text=True)
        self.lines = []
        first = self.proc.stderr.readline()
        m = re.search(r"on (http://[^ ]+/)", first)
        if not m:
            raise SystemExit(f"the server did not start: {first!r}")
        self.url = m.group(1).rstrip("/")
        self.lines.append(first)
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.proc.stderr:
            self.lines.append(line)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(timeout=30)
