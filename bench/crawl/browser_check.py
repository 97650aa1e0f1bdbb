#!/usr/bin/env python3
"""Opens one page of an offline copy in headless Chromium, as a user would from disk, and
says whether its style sheets were applied and whether the console shows errors (script
exceptions, console errors, files that failed to load). Talks to the browser over the
DevTools protocol on a pipe (--remote-debugging-pipe), so it needs no extra module.
Exit status 0 when every style sheet applied and no error was shown."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_copy  # noqa: E402

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--remote-debugging-pipe"]

STYLE_CHECK = """(() => {
  const links = [...document.querySelectorAll('link[rel~="stylesheet"]')];
  const loaded = links.filter(l => l.sheet !== null).length;
  return JSON.stringify({links: links.length, loaded: loaded, sheets: document.styleSheets.length,
                         scripts: document.scripts.length});
})()"""


class Browser:
    def __init__(self, binary, profile):
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()

        def child_pipes():  # the browser reads commands on fd 3 and answers on fd 4
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        # Descriptors 3 and 4 are kept open in the child (they are set by child_pipes).
        self.process = subprocess.Popen([binary, *FLAGS, f"--user-data-dir={profile}", "about:blank"],
                                        preexec_fn=child_pipes, pass_fds=(3, 4), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.out = os.fdopen(to_browser_w, "wb", buffering=0)
        self.inp = os.fdopen(from_browser_r, "rb", buffering=0)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        return self.wait_for(lambda m: m.get("id") == self.next_id)

    def read_message(self):
        while b"\0" not in self.buffer:
            chunk = self.inp.read(65536)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def wait_for(self, test, deadline=60.0):
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            message = self.read_message()
            if "method" in message:
                self.events.append(message)
            if test(message):
                return message
        raise RuntimeError("the browser did not answer in time")

    def close(self):
        try:
            self.out.write(json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
        except OSError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def errors_of(events):
    errors = []
    for e in events:
        method, params = e.get("method"), e.get("params", {})
        if method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            errors.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            errors.append("console: " + " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            entry = params["entry"]
            errors.append(f"log: {entry.get('text', '')} {entry.get('url', '')}".strip())
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("copy", help="the copier's output folder")
    parser.add_argument("page", help="the page's path on the server, e.g. library/os.html")
    parser.add_argument("--tool", default="copy")
    parser.add_argument("--browser", default=shutil.which("chromium") or "chromium")
    args = parser.parse_args()

    root = compare_copy.host_folder(args.copy)
    page = compare_copy.stored_file(root, "/" + args.page) if root else None
    if not page:
        print(f"browser check, {args.tool}: {args.page} is not in the copy")
        return 1
    profile = tempfile.mkdtemp(prefix="korvex-browser-")
    browser = Browser(args.browser, profile)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["result"]["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["result"]["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            browser.send(domain + ".enable", session=session)
        browser.send("Page.navigate", {"url": "file://" + os.path.abspath(page)}, session=session)
        browser.wait_for(lambda m: m.get("method") == "Page.loadEventFired")
        time.sleep(1.0)  # scripts started by the load event
        answer = browser.send("Runtime.evaluate", {"expression": STYLE_CHECK, "returnByValue": True}, session=session)
        style = json.loads(answer["result"]["result"]["value"])
        # Events that arrived meanwhile.
        browser.send("Runtime.evaluate", {"expression": "1"}, session=session)
        errors = errors_of(browser.events)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    ok = style["links"] == style["loaded"] and style["links"] > 0 and not errors
    print(f"browser check, {args.tool}: {os.path.relpath(page, args.copy)}: {style['loaded']}/{style['links']} "
          f"style sheets applied, {style['scripts']} scripts, {len(errors)} console errors"
          + ("" if ok else " -- NOT as served"))
    for error in errors[:5]:
        print("  " + error[:300])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
