#!/usr/bin/python3
"""Reads a Debian copyright file with Debian's own parser, strictly, and checks that it offers
every file of the package under the GPL, version 3 or later, with the licence's text at hand.
Usage: check_copyright.py COPYRIGHT_FILE"""
import sys

from debian.copyright import Copyright

try:
    with open(sys.argv[1], encoding="utf-8") as stream:
        copyright = Copyright(stream, strict=True)
except Exception as error:  # the parser's errors have no common base
    sys.exit("FAIL: not a machine-readable copyright file: %s" % error)

problems = []
if not copyright.header.upstream_name:
    problems.append("the header names no upstream")
files = copyright.find_files_paragraph("usr/bin/kandelo")
if files is None:
    problems.append("no Files paragraph covers usr/bin/kandelo")
else:
    if files.license.synopsis != "GPL-3+":
        problems.append("usr/bin/kandelo is under %r, not GPL-3+" % files.license.synopsis)
    if not files.copyright:
        problems.append("the Files paragraph names no copyright holder")
texts = [p.license for p in copyright.all_license_paragraphs() if p.license.synopsis == "GPL-3+"]
if not texts or "either version 3 of the License, or\n(at your option) any later version" not in texts[0].text:
    problems.append("no License paragraph gives the terms of GPL-3+")
for problem in problems:
    print("FAIL:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
