#!/usr/bin/python3
"""An outside accessibility client that watches a Kandelo page viewing a data file: prints what
the page's "Viewing state" label says (its description) on a line of its own each time it changes, until the
program is gone.
"""
import argparse
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

NAME = "Viewing state"


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_label(app):
    """The label, without walking into tables: the side grid can hold many rows."""
    stack = [app]
    while stack:
        node = stack.pop()
        if node.get_name() == NAME:
            return node
        if node.get_role() == Atspi.Role.TABLE:
            continue
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                stack.append(child)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    args = parser.parse_args()
    Atspi.init()
    label = None
    shown = None
    while True:
        try:
            if label is None:
                app = find_application(args.pid)
                label = find_label(app) if app is not None else None
            if label is not None:
                label.clear_cache()
                text = label.get_description()
                if text != shown:
                    shown = text
                    print(text, flush=True)
        except GLib.Error:
            # The program went away, or the label was made again: look for it afresh.
            label = None
            try:
                os.kill(args.pid, 0)
            except OSError:
                return 0
        time.sleep(0.3)


if __name__ == "__main__":
    sys.exit(main())
