#!/usr/bin/env python3
"""Loads the four pages in WebKitGTK, the engine of the desktop shell, under
the composed security policy with the bridge stand-in, and checks that each
one runs its script, draws its main state and reports no policy violation or
script error. Needs a display: run through scripts/with-display."""
import json
import os
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

SETTINGS = {
    "provider": "openrouter", "models": {}, "fast_mode": True, "redact": True, "page_context": True,
    "ask_consent": False, "record_clipboard": True, "keep_keys": True, "default_mode": "professional",
    "default_pack": "vantorix", "blocked": [], "clip_retention_days": 30, "key_retention_hours": 24,
    "paused_until": 0,
}
AUTO = {
    "clips_list": {"value": [{"id": 1, "created": 0, "kind": "color", "preview": "#ff0000", "app": "Mail",
                              "pinned": False, "uses": 1}]},
    "get_settings": {"value": SETTINGS},
    "providers": {"value": [{"id": "openrouter", "title": "OpenRouter", "local": False, "model": "m-1"}]},
    "key_status": {"value": None},
    "rewrite": {"value": 3},
    "ask_read": {"value": {"app": "Mail", "title": "Inbox", "url": None, "words": 1234, "readable": True,
                           "truncated": False, "has_selection": False}},
}

FINAL = {"gen": 3, "text": "We meet.", "done": True, "error": None,
         "diff": [{"kind": "removed", "text": "Us meets"}, {"kind": "added", "text": "We meet"},
                  {"kind": "same", "text": "."}],
         "flags": ["A flag"], "first_ms": 800, "total_ms": 2100, "page_words": None, "page_title": None}

# Per page: a script that drives it, and what the page must show afterwards.
CASES = {
    "panel": (
        "__test.emit('panel-open', {app: 'Mail', words: 2, hadSelection: true, mode: 'fix', pack: 'vantorix'});"
        f"setTimeout(() => __test.emit('rewrite', {json.dumps(FINAL)}), 100);",
        "[document.querySelectorAll('#result .rem').length, document.querySelectorAll('#tiles .tile').length,"
        " document.getElementById('flags').textContent, document.querySelector('#tabs .on').dataset.m]",
        [1, 3, "⚠ A flag", "professional"],
    ),
    "ask": (
        "__test.emit('ask-open', {app: 'Mail', title: 'Inbox', needsConsent: false, blocked: false});",
        "[document.getElementById('meta').textContent, document.querySelectorAll('#chips button').length]",
        ["Mail · 1,234 words · Inbox", 4],
    ),
    "clips": (
        "0",
        "[document.querySelector('.clip .k').textContent, getComputedStyle(document.querySelector('.sw')).backgroundColor,"
        " getComputedStyle(document.querySelector('.sw')).width]",
        ["color", "rgb(255, 0, 0)", "11px"],
    ),
    "main": (
        "0",
        "[document.querySelector('#status .warn').textContent, getComputedStyle(document.getElementById('provider')).width,"
        " document.querySelectorAll('main section:not([hidden])').length]",
        ["● Add your API key in Settings", "230px", 1],
    ),
}
CHECK = "JSON.stringify({problems: __test.problems, facts: %s})"


class Run:
    def __init__(self, origin):
        self.origin = origin
        self.queue = list(CASES)
        self.passed = 0
        self.failed = 0
        bridge = open(os.path.join(HERE, "bridge.js"), encoding="utf-8").read()
        ucm = WebKit2.UserContentManager()
        ucm.add_script(WebKit2.UserScript(
            bridge + "\nwindow.__test.auto = " + json.dumps(AUTO) + ";",
            WebKit2.UserContentInjectedFrames.TOP_FRAME, WebKit2.UserScriptInjectionTime.START, None, None))
        # A user with English as the language (digit grouping 1,234).
        WebKit2.WebContext.get_default().set_preferred_languages(["en-US"])
        self.view = WebKit2.WebView.new_with_user_content_manager(ucm)
        self.window = Gtk.OffscreenWindow()
        self.window.set_default_size(860, 620)
        self.window.add(self.view)
        self.window.show_all()
        self.view.connect("load-changed", self.on_load)

    def js(self, script, done):
        self.view.evaluate_javascript(script, -1, None, None, None, done, None)

    def next(self):
        if not self.queue:
            Gtk.main_quit()
            return
        self.view.load_uri(f"{self.origin}/{self.queue[0]}.html")

    def on_load(self, _view, event):
        if event != WebKit2.LoadEvent.FINISHED:
            return
        drive, _, _ = CASES[self.queue[0]]
        self.js(drive, lambda *_: GLib.timeout_add(500, self.check))

    def check(self):
        _, facts, _ = CASES[self.queue[0]]
        self.js(CHECK % facts, self.report)
        return False

    def report(self, view, result, *_):
        name = self.queue.pop(0)
        want = CASES[name][2]
        try:
            got = json.loads(view.evaluate_javascript_finish(result).to_string())
        except GLib.Error as err:
            got = {"problems": [str(err)], "facts": None}
        ok = got["problems"] == [] and got["facts"] == want
        if ok:
            self.passed += 1
            print(f"ok {name}")
        else:
            self.failed += 1
            print(f"FAIL {name}: problems {got['problems']}, facts {got['facts']}, wanted {want}")
        self.next()


def main():
    server = subprocess.Popen(["node", os.path.join(HERE, "serve.mjs")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        origin = server.stdout.readline().strip()
        run = Run(origin)
        GLib.timeout_add_seconds(60, Gtk.main_quit)
        run.next()
        Gtk.main()
        run.failed += len(run.queue)
        print(f"{run.passed} passed, {run.failed} failed")
        return 0 if run.failed == 0 and run.passed == len(CASES) else 1
    finally:
        server.stdin.close()
        server.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
