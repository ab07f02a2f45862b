"""Reads a CSV export with Python's csv module and checks its times on their own.

Prints JSON: {"header": [...], "rows": [[...], ...], "lineEnds": "CRLF" or what was found,
"timeProblems": [...]}. A row's TIME must be an ISO 8601 time with an offset that is the local
zone's (TZ) for that wall-clock time, and must name the same wall-clock time as its SIGNAL_TIME
day number, to the millisecond.
"""
import csv
import json
import sys
from datetime import datetime, timedelta

EPOCH = datetime(1899, 12, 30)


def time_problem(time_text, day_text):
    if time_text == "" and day_text == "":
        return None
    stamp = datetime.fromisoformat(time_text)
    if stamp.utcoffset() is None:
        return f"{time_text}: no offset"
    wall = stamp.replace(tzinfo=None)
    stored = EPOCH + timedelta(days=float(day_text))
    if abs((wall - stored).total_seconds()) > 0.0006:
        return f"{time_text} is not day {day_text} ({stored})"
    local = wall.astimezone().utcoffset()
    if local != stamp.utcoffset():
        return f"{time_text}: the zone's offset there is {local}"
    return None


def main(path):
    with open(path, "rb") as raw:
        data = raw.read()
    line_ends = "CRLF" if data.count(b"\r\n") == data.count(b"\n") else "not CRLF"
    with open(path, newline="", encoding="utf-8") as stream:
        table = list(csv.reader(stream, strict=True))
    header, rows = table[0], table[1:]
    problems = []
    for row in rows:
        problem = time_problem(row[0], row[1])
        if problem:
            problems.append(problem)
    json.dump({"header": header, "rows": rows, "lineEnds": line_ends, "timeProblems": problems},
              sys.stdout)


main(sys.argv[1])
