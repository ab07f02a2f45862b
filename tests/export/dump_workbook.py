"""Prints every non-empty cell of a workbook, read by an independent library.

Usage: dump_workbook.py xlsx|xls PATH

Output, one item a line, tab separated:
  sheet <index> <name> <selected 0|1>     for every sheet, first
  active <index>
  <sheet> <row> <column> n <repr of the float>
  <sheet> <row> <column> s <JSON string>
Rows and columns count from 0; cells come sheet by sheet, row by row, column by column.
"""
import json
import sys


def xlsx_selected_tabs(path):
    """Whether each sheet's view marks its tab as selected, in workbook order."""
    import re
    import xml.etree.ElementTree as ET
    import zipfile
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    rel = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
    with zipfile.ZipFile(path) as package:
        targets = {r.get("Id"): r.get("Target")
                   for r in ET.fromstring(package.read("xl/_rels/workbook.xml.rels"))}
        selected = []
        for sheet in ET.fromstring(package.read("xl/workbook.xml")).iter(main + "sheet"):
            target = targets[sheet.get(rel + "id")].lstrip("/")
            name = target if target.startswith("xl/") else "xl/" + target
            with package.open(name) as stream:
                head = stream.read(4096).decode("utf-8", "replace")
            selected.append(1 if re.search(r'<sheetView[^>]*tabSelected="(1|true)"', head) else 0)
        return selected


def dump_xlsx(path, out):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    active = book.index(book.active)
    selected = xlsx_selected_tabs(path)
    for index, sheet in enumerate(book.worksheets):
        out.write("sheet\t%d\t%s\t%d\n" % (index, sheet.title, selected[index]))
    out.write("active\t%d\n" % active)
    for index, sheet in enumerate(book.worksheets):
        for r, row in enumerate(sheet.iter_rows(values_only=True)):
            for c, value in enumerate(row):
                if value is None:
                    continue
                if isinstance(value, str):
                    out.write("%d\t%d\t%d\ts\t%s\n" % (index, r, c, json.dumps(value)))
                else:
                    out.write("%d\t%d\t%d\tn\t%r\n" % (index, r, c, float(value)))


def dump_xls(path, out):
    import xlrd
    book = xlrd.open_workbook(path, on_demand=True)
    active = -1
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        # The shown sheet carries both the selected and the shown flag of its window.
        selected = 1 if sheet.sheet_selected and sheet.sheet_visible else 0
        if selected:
            active = index
        out.write("sheet\t%d\t%s\t%d\n" % (index, sheet.name, selected))
        book.unload_sheet(index)
    out.write("active\t%d\n" % active)
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        for r in range(sheet.nrows):
            for c, cell in enumerate(sheet.row(r)):
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    out.write("%d\t%d\t%d\ts\t%s\n" % (index, r, c, json.dumps(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    out.write("%d\t%d\t%d\tn\t%r\n" % (index, r, c, cell.value))
                else:
                    out.write("%d\t%d\t%d\t?\t%r\n" % (index, r, c, cell.value))
        book.unload_sheet(index)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    out = sys.stdout
    if kind == "xlsx":
        dump_xlsx(path, out)
    else:
        dump_xls(path, out)
    out.flush()


if __name__ == "__main__":
    main()
