"""Writes the cells of the exported workbook with xlwt: the anchor of the .xls benchmark.

Usage: xlwt_anchor.py PATH READINGS PER_SHEET_LIMIT
The values are those of the C++ benchmark's readings and lamps.
"""
import sys

import xlwt


def main():
    path, count, limit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    names = ["SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4", "SIGNAL_5"]
    lamps = [(str(ch), "R%dL%d" % (run, ch)) for run in range(2) for ch in range(1, 6)]
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 9, "CHANNEL")
    sheet.write(0, 10, "SN")
    for k, (channel, sn) in enumerate(lamps):
        sheet.write(k + 1, 9, channel)
        sheet.write(k + 1, 10, sn)
    sheets = 1
    row = 1
    for i in range(count):
        if row > limit:
            sheets += 1
            sheet = book.add_sheet("Sheet%d" % sheets)
            row = 1
        if row == 1:
            for c, name in enumerate(names):
                sheet.write(0, c, name)
        sheet.write(row, 0, 46000.0 + i / 86400.0)
        for c in range(1, 6):
            sheet.write(row, c, ((i * 37 + c * 101) % 20000) / 10.0)
        row += 1
    book.active_sheet = sheets - 1
    book.save(path)


if __name__ == "__main__":
    main()
