#!/usr/bin/python3
"""An outside screen-reader client: reads a failed lamp's alarm of a running Kandelo through AT-SPI.

Listens for description changes, tells the caller it is ready (the file given by --ready
appears), then waits until the status bar's label named "Alarms" describes the failure of lamp
--lamp with how to acknowledge it, has announced that text, and the status light says the same.
Exits 0 when all holds, 1 with what it saw when not.
"""
import argparse
import os
import sys


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lamp_values_client import LIGHT, attach, description_of, find_named, listen_until  # noqa: E402

ALARMS = "Alarms"
HINT = "click the red light to acknowledge"
LIGHT_IN_ALARM = "alarm: click the light to acknowledge"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--lamp", type=int, required=True)
    parser.add_argument("--ready", required=True, help="file made once the client listens")
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    failure = "Lamp %d (" % args.lamp

    app, deadline = attach(args.pid, args.timeout)
    announced = []

    def on_event(event):
        if event.source is not None and event.source.get_name() == ALARMS:
            announced.append(event.any_data if isinstance(event.any_data, str) else description_of(event.source))

    state = {"alarms": None, "light": None}

    def alarm_read_and_announced():
        found = find_named(app, {ALARMS, LIGHT})
        if ALARMS not in found or LIGHT not in found:
            return False
        state["alarms"] = description_of(found[ALARMS])
        state["light"] = description_of(found[LIGHT])
        heard = any(failure in text and HINT in text for text in announced)
        return failure in state["alarms"] and HINT in state["alarms"] and heard and state["light"] == LIGHT_IN_ALARM

    listen_until(on_event, ["object:property-change:accessible-description"], args.ready, deadline,
                 alarm_read_and_announced, period_ms=200)

    print("Alarms reads %r; announced %r; status light %r" % (state["alarms"], announced, state["light"]))
    failures = []
    if state["alarms"] is None:
        failures.append("no showing element named %r beside the status light" % ALARMS)
    elif failure not in state["alarms"] or HINT not in state["alarms"]:
        failures.append("%r does not describe lamp %d's failure and how to acknowledge it" % (ALARMS, args.lamp))
    if not any(failure in text and HINT in text for text in announced):
        failures.append("the alarm's text was not announced")
    if state["light"] != LIGHT_IN_ALARM:
        failures.append("the status light reads %r, expected %r" % (state["light"], LIGHT_IN_ALARM))
    for text in failures:
        print("FAILED: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
