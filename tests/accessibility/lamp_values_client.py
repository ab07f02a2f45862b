#!/usr/bin/python3
"""An outside screen-reader client: reads the lamp displays of a running Kandelo through AT-SPI.

Finds the application by its process id on the accessibility bus, finds the displays named
"Lamp 1" to "Lamp 5" and the status light, starts listening for text and value changes, tells
the caller it is ready (the file given by --ready appears), and then waits until every display
reads its expected text and has announced it. Exits 0 when all holds, 1 with what it saw when not.
"""
import argparse
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

LAMPS = ["Lamp %d" % n for n in range(1, 6)]
LIGHT = "Status light"


def find_application(pid, deadline):
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    return None


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find_named(app, names):
    """The showing elements with the given names, walking the whole tree once."""
    found = {}
    stack = [app]
    while stack:
        node = stack.pop()
        name = node.get_name()
        if name in names and showing(node):
            if name in found:
                raise SystemExit("two showing elements are named %r" % name)
            found[name] = node
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                stack.append(child)
    return found


def text_of(node):
    if "Text" not in node.get_interfaces():
        return None
    return node.get_text(0, node.get_character_count())


def description_of(node):
    node.clear_cache()
    return node.get_description()


def attach(pid, timeout):
    """The application of the given process on the accessibility bus, and the deadline of the
    client's whole wait; exits when the application does not appear in time."""
    Atspi.init()
    deadline = time.monotonic() + timeout
    app = find_application(pid, deadline)
    if app is None:
        print("no application with process %d on the accessibility bus" % pid)
        sys.exit(1)
    return app, deadline


def listen_until(on_event, event_types, ready_path, deadline, done, period_ms=100):
    """Listens for the given events until done() holds or the deadline passes; returns done().

    The file ready_path appears a moment after the listener is registered: the program hears of
    new listeners through the registry, and the caller starts what is to be heard only then.
    """
    listener = Atspi.EventListener.new(on_event)
    for event_type in event_types:
        listener.register(event_type)
    loop = GLib.MainLoop()
    started = time.monotonic()
    state = {"ready": False, "done": False}

    def poll():
        if not state["ready"] and time.monotonic() - started > 1.0:
            with open(ready_path, "w"):
                pass
            state["ready"] = True
        if state["ready"] and done():
            state["done"] = True
        if state["done"] or time.monotonic() > deadline:
            loop.quit()
            return False
        return True

    GLib.timeout_add(period_ms, poll)
    loop.run()
    for event_type in event_types:
        listener.deregister(event_type)
    return state["done"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--expect", required=True, help="the five texts, comma-separated")
    parser.add_argument("--ready", required=True, help="file made once the client listens")
    parser.add_argument("--timeout", type=float, default=30)
    args = parser.parse_args()
    expected = args.expect.split(",")
    if len(expected) != len(LAMPS):
        raise SystemExit("--expect needs five texts")

    app, deadline = attach(args.pid, args.timeout)
    print("application %r, process %d" % (app.get_name(), args.pid))
    elements = {}
    while time.monotonic() < deadline:
        elements = find_named(app, set(LAMPS + [LIGHT]))
        if len(elements) == len(LAMPS) + 1:
            break
        time.sleep(0.2)
    missing = [name for name in LAMPS + [LIGHT] if name not in elements]
    if missing:
        print("not found in the accessibility tree: %s" % ", ".join(missing))
        return 1
    lamps = [elements[name] for name in LAMPS]
    light = elements[LIGHT]
    failures = []
    before = [text_of(lamp) for lamp in lamps]
    if None in before:
        failures.append("a lamp display has no text interface")
    light_before = description_of(light)
    print("before the first line: lamps %s, status light %r" % (before, light_before))

    # Announcements, by the name of the element that sent them.
    inserted = {name: [] for name in LAMPS}
    value_changes = {name: 0 for name in LAMPS}

    def on_event(event):
        name = event.source.get_name() if event.source is not None else None
        if name not in inserted:
            return
        if event.type.startswith("object:text-changed:insert"):
            inserted[name].append(event.any_data)
        elif event.type.startswith("object:property-change:accessible-value"):
            value_changes[name] += 1

    def texts_now():
        return [text_of(lamp) for lamp in lamps]

    def all_shown_and_announced():
        announced = all(expected[i] in inserted[name] for i, name in enumerate(LAMPS))
        return texts_now() == expected and announced

    listen_until(on_event, ["object:text-changed:insert", "object:property-change:accessible-value"],
                 args.ready, deadline, all_shown_and_announced)

    after = texts_now()
    light_after = description_of(light)
    print("while receiving: lamps %s, status light %r" % (after, light_after))
    for name in LAMPS:
        print("  %s announced insertions %s, %d value changes" % (name, inserted[name], value_changes[name]))
    if after != expected:
        failures.append("the lamps read %s, expected %s" % (after, expected))
    for i, name in enumerate(LAMPS):
        if expected[i] not in inserted[name]:
            failures.append("%s did not announce its text %r" % (name, expected[i]))
        if before[i] == expected[i]:
            failures.append("%s already read %r before the instrument sent it" % (name, expected[i]))
        lamp = lamps[i]
        if "Value" in lamp.get_interfaces():
            current = Atspi.Value.get_current_value(lamp)
            if abs(current - float(expected[i])) > 1e-9 * max(1.0, abs(float(expected[i]))):
                failures.append("%s has the value %r, its text is %r" % (name, current, expected[i]))
    if light_before != "idle":
        failures.append("the status light reads %r before any line, expected 'idle'" % light_before)
    if light_after != "receiving":
        failures.append("the status light reads %r while lines arrive, expected 'receiving'" % light_after)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
