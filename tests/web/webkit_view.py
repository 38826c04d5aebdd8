"""A bare WebKitGTK view in a window of its own, driven by the WebKit engine
of the page's tests (webkit.py) through its standard input and output.

It runs with the system's python3, which has PyGObject, on the X display
that DISPLAY names, with no window manager: the window stands at 0,0 with
the view filling it, and the test gives it the input focus.

Each line on standard input is a command, a JSON object with a number "n"
and a verb "do"; each answer is a JSON line on standard output with the same
"n", and "error" when the command failed:

    load url                        loads the address in the page's view;
                                    answers once the page's load event has
                                    fired
    evaluate script [view]          the string that the expression's
                                    promise resolves to, as "value", or
                                    why it failed, as "failed" (its
                                    document gone, among other reasons)
    input                           how many key releases ("keys") and
                                    button releases ("buttons") have
                                    reached the page's documents so far
    resize width height             resizes the window and the view
    opened                          the views the page has opened, as
                                    "views": [{"view", "url", "loaded"}]
    close view                      closes a view the page has opened
    quit                            ends the program

First of all it writes {"ready": true, "window": the window's X id} once
the window is on the display. Standard output carries nothing but the
answers: everything else that writes there, the console's messages
(enable-write-console-messages-to-stdout) among them, goes to standard
error. The program ends when its standard input closes, so that it never
outlives the test that started it.
"""

import argparse
import json
import os
import sys
import threading

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("WebKit2", "4.1")
# GdkX11 gives a GdkWindow its X id (get_xid), which the test focuses.
from gi.repository import GdkX11, GLib, Gtk, WebKit2  # noqa: E402,F401

# The script world where the input that reaches the page is counted: the
# page's own scripts can neither see nor change what runs there, yet its
# listeners hear the page's events.
WORLD = "velkaro-test"
# Tells the host of each key and button release that reaches a document of
# the page, so that the test can wait until the page has handled the real
# input it sent: WebKit hands the page one input event at a time, each once
# the page has handled the one before, while a script to evaluate goes at
# once, and could run before the last keys have reached the page. The count
# comes by a message, not by a script the test evaluates, which would take
# the click's user activation from the page (see EVALUATE). The listeners
# are the document's first, in the capture phase, and only count; a script
# that the test evaluates next runs once the event's handlers have all run,
# since the page's process does one thing at a time.
# A modifier is not counted: a chord ends with the release of its key, and
# xdotool's type may press Shift for a capital letter.
COUNTER = """
(function () {
    var modifiers = ["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper"];
    var count = function (kind) { webkit.messageHandlers.velkaroInput.postMessage(kind); };
    addEventListener("keyup", function (event) {
        if (modifiers.indexOf(event.key) < 0) count("keys");
    }, true);
    addEventListener("mouseup", function () { count("buttons"); }, true);
})();
"""
# WebKitGTK runs a script the test evaluates as a user gesture, and takes
# the page's user activation away when the script ends. The test's script
# runs a task later, past a message to itself, which the gesture does not
# follow (unlike a timer or a promise's reaction): a pop-up it opens is
# blocked, as it is for a script in a person's browser.
EVALUATE = """
await new Promise(function (resume) {
    var channel = new MessageChannel();
    channel.port1.onmessage = resume;
    channel.port2.postMessage(null);
});
return await (
%s
);
"""


class Host:
    def __init__(self, profile, width, height, proxy, minimum_font_size=0):
        # The answers keep the original standard output; everything else
        # written to it, by this process or by WebKit's own processes, which
        # inherit it, goes to standard error.
        self.answers = os.fdopen(os.dup(1), "w", encoding="utf-8")
        os.dup2(2, 1)

        # Everything the browser keeps, the service worker and its store
        # among them, stays in the profile, from one load to the next.
        manager = WebKit2.WebsiteDataManager(
            base_data_directory=os.path.join(profile, "data"),
            base_cache_directory=os.path.join(profile, "cache"))
        # Only the proxy, the test's own server, is reached: never one of the
        # machine's, whatever its environment says.
        if proxy:
            manager.set_network_proxy_settings(
                WebKit2.NetworkProxyMode.CUSTOM,
                WebKit2.NetworkProxySettings.new(proxy, ["localhost", "127.0.0.1", "::1"]))
        else:
            manager.set_network_proxy_settings(WebKit2.NetworkProxyMode.NO_PROXY, None)
        context = WebKit2.WebContext(website_data_manager=manager)
        settings = WebKit2.Settings(enable_write_console_messages_to_stdout=True,
                                    minimum_font_size=minimum_font_size)
        content = WebKit2.UserContentManager()
        content.add_script(WebKit2.UserScript.new_for_world(
            COUNTER, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, WORLD, None, None))
        self.counted = {"keys": 0, "buttons": 0}
        content.connect("script-message-received::velkaroInput", self.count)
        content.register_script_message_handler_in_world("velkaroInput", WORLD)
        self.view = WebKit2.WebView(web_context=context, settings=settings,
                                    user_content_manager=content)
        self.load_answer = None
        # The answers of the scripts still running, by view.
        self.unanswered = {}
        self.view.connect("load-changed", self.load_changed)
        self.view.connect("load-changed", self.document_replaced)
        self.view.connect("load-failed", self.load_failed)
        self.view.connect("create", self.create)
        # The views the page has opened, by number, each with its window.
        self.others = {}
        self.next_view = 1

        self.window = Gtk.Window()
        self.window.set_decorated(False)
        self.window.move(0, 0)
        self.window.set_default_size(width, height)
        self.window.add(self.view)
        self.window.connect("map-event", self.mapped)
        self.window.show_all()
        self.view.grab_focus()

    def write(self, answer):
        self.answers.write(json.dumps(answer) + "\n")
        self.answers.flush()

    def mapped(self, window, event):
        self.write({"ready": True, "window": window.get_window().get_xid()})
        window.disconnect_by_func(self.mapped)
        return False

    def count(self, content, message):
        self.counted[message.get_js_value().to_string()] += 1

    def load_changed(self, view, event):
        if event == WebKit2.LoadEvent.FINISHED and self.load_answer is not None:
            self.write(self.load_answer)
            self.load_answer = None

    def document_replaced(self, view, event):
        """A script still running when its document gives way to another's
        is never answered by WebKitGTK, and the test would wait for it in
        vain. It fails now instead, as a script does in other browsers when
        its document goes."""
        if event != WebKit2.LoadEvent.COMMITTED:
            return
        unanswered = self.unanswered.get(view, [])
        for answer in unanswered:
            answer["failed"] = "its document gave way to another before it answered"
            self.write(answer)
        unanswered.clear()

    def load_failed(self, view, event, uri, error):
        if self.load_answer is not None:
            self.load_answer["error"] = "%s: %s" % (uri, error.message)
        return False

    def create(self, view, action):
        """A window the page opens (window.open, a link to _blank): a view of
        its own in a window of its own, below the page's, so that the
        page's window keeps the pointer's clicks. The page's window keeps
        the input focus: with no window manager, nothing moves it."""
        other = WebKit2.WebView(related_view=view)
        record = {"view": other, "loaded": False, "window": Gtk.Window()}
        self.others[self.next_view] = record
        self.next_view += 1

        def load_changed(view, event):
            if event == WebKit2.LoadEvent.STARTED:
                record["loaded"] = False
            elif event == WebKit2.LoadEvent.FINISHED:
                record["loaded"] = True

        def ready(view):
            record["window"].show_all()
            record["window"].get_window().lower()

        other.connect("load-changed", load_changed)
        other.connect("load-changed", self.document_replaced)
        other.connect("ready-to-show", ready)
        record["window"].set_decorated(False)
        record["window"].move(0, 0)
        record["window"].set_default_size(*self.window.get_size())
        record["window"].add(other)
        return other

    def command(self, line):
        try:
            request = json.loads(line)
        except ValueError as error:
            self.write({"n": None, "error": "not a command: %s" % error})
            return False
        answer = {"n": request.get("n")}
        try:
            verb = request["do"]
            if verb == "load" and request.get("wait", True):
                self.load_answer = answer
                self.view.load_uri(request["url"])
                return False
            if verb == "evaluate":
                self.evaluate(request, answer)
                return False
            if verb == "load":  # answered at once, however far it gets
                self.view.load_uri(request["url"])
            elif verb == "input":
                answer.update(self.counted)
            elif verb == "resize":
                self.window.resize(request["width"], request["height"])
            elif verb == "opened":
                answer["views"] = [{"view": number, "url": record["view"].get_uri(),
                                    "loaded": record["loaded"]}
                                   for number, record in self.others.items()]
            elif verb == "close":
                self.others.pop(request["view"])["window"].destroy()
            elif verb == "quit":
                Gtk.main_quit()
            else:
                answer["error"] = "no such command: %s" % verb
        except Exception as error:
            answer["error"] = "%s: %s" % (type(error).__name__, error)
        self.write(answer)
        return False

    def evaluate(self, request, answer):
        number = request.get("view", 0)
        view = self.view if number == 0 else self.others[number]["view"]

        unanswered = self.unanswered.setdefault(view, [])
        unanswered.append(answer)

        def done(view, result):
            try:
                value = view.call_async_javascript_function_finish(result)
                answer["value"] = value.to_string() if value.is_string() else value.to_json(0)
            except GLib.Error as error:
                answer["failed"] = error.message
            if answer in unanswered:  # else it has failed, its document gone
                unanswered.remove(answer)
                self.write(answer)

        view.call_async_javascript_function(EVALUATE % request["script"], -1, None, None, None,
                                            None, done)


def read_commands(host):
    """Hands each line of standard input to the main loop, and ends the
    program when standard input closes."""
    for line in sys.stdin:
        GLib.idle_add(host.command, line)
    GLib.idle_add(Gtk.main_quit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("profile", help="the folder for the browser's data and cache")
    parser.add_argument("--width", type=int, default=1024)
    parser.add_argument("--height", type=int, default=768)
    parser.add_argument("--proxy", help="the address of the HTTP proxy for every host "
                                        "but the loopback")
    parser.add_argument("--minimum-font-size", type=int, default=0,
                        help="the person's minimum font size, in CSS pixels")
    arguments = parser.parse_args()
    host = Host(arguments.profile, arguments.width, arguments.height, arguments.proxy,
                arguments.minimum_font_size)
    threading.Thread(target=read_commands, args=(host,), daemon=True).start()
    Gtk.main()


if __name__ == "__main__":
    main()
