#!/usr/bin/python3
"""Makes small report templates with openpyxl and reads workbooks back, for the report tests.

    workbook_tool.py make <fixture> <path>   writes a template
    workbook_tool.py dump <path>             prints the workbook as JSON
"""
import datetime
import hashlib
import json
import re
import sys
import zipfile

import openpyxl
import openpyxl.comments
from openpyxl.chart import LineChart, Reference
from openpyxl.workbook.defined_name import DefinedName


def data_sheet():
    """A new workbook and its first sheet, named Data."""
    wb = openpyxl.Workbook()
    wb.active.title = "Data"
    return wb, wb.active


def make_basic(path):
    wb, ws = data_sheet()
    ws["A1"] = "Report of {{ReportCaption}}"
    ws["C1"] = "{{Current_Date}}"
    ws["A2"], ws["B2"], ws["C2"] = "Time", "Lamp 1", "Note"
    ws["A3"] = "{{ZTable1.SIGNAL_TIME}}"
    ws["B3"] = "{{ZTable1.SIGNAL_1}}"
    ws["B3"].font = openpyxl.styles.Font(bold=True)
    ws["C3"] = "lamp {{ZTable1.SIGNAL_1}} of {{ReportCaption}}"
    ws["E3"] = "=B3*2"
    ws.merge_cells("C3:D3")
    ws["A4"] = "Total"
    ws["B4"] = "=SUM(B3:B3)"
    ws["A6"] = "Footer"
    ws.merge_cells("A6:B6")
    ws.column_dimensions["A"].width = 21
    wb.defined_names.append(DefinedName("Lamp1Values", attr_text="Data!$B$3:$B$3"))
    chart = LineChart()
    chart.add_data(Reference(ws, min_col=2, min_row=3, max_row=3), titles_from_data=False)
    chart.set_categories(Reference(ws, min_col=1, min_row=3, max_row=3))
    ws.add_chart(chart, "G2")
    notes = wb.create_sheet("Notes")
    notes["A1"] = "Kept as it is"
    notes["B1"] = "=1+1"
    wb.save(path)


def make_basic_shared(path):
    """The basic template with its texts in a shared string table, as spreadsheet applications
    store them."""
    make_basic(path)
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    strings = []

    def shared(match):
        text = match.group(2)
        if text not in strings:
            strings.append(text)
        return '%s t="s"><v>%d</v></c>' % (match.group(1), strings.index(text))

    for name in [n for n in parts if n.startswith("xl/worksheets/sheet")]:
        xml = parts[name].decode("utf-8")
        xml = re.sub(r'(<c [^>]*?) t="inlineStr"><is><t>([^<]*)</t></is></c>', shared, xml)
        parts[name] = xml.encode("utf-8")
    items = "".join("<si><t>%s</t></si>" % text for text in strings)
    parts["xl/sharedStrings.xml"] = (
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
        % (len(strings), len(strings), items)).encode("utf-8")
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>", b'<Relationship Id="rIdSst" Type="http://schemas.openxmlformats.org/officeDocument/'
        b'2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def make_commented(path):
    """A repeated row with a comment below it, which a comment's anchor cannot follow in .xls."""
    wb, ws = data_sheet()
    ws["A1"] = "{{ZTable1.SIGNAL_1}}"
    ws["A3"] = "Checked by"
    ws["A3"].comment = openpyxl.comments.Comment("Initials of the technician", "Lab")
    wb.save(path)


def make_limit(path):
    wb, ws = data_sheet()
    ws["A1"] = "Time"
    ws["A1048570"] = "{{ZTable1.SIGNAL_1}}"
    wb.save(path)


def make_unknown_column(path):
    wb = openpyxl.Workbook()
    wb.active["A1"] = "{{ZTable1.NO_SUCH_COLUMN}}"
    wb.save(path)


def make_layout(path):
    """Two data sets on one sheet, a record of two rows, shared formulas and a chart below."""
    wb, ws = data_sheet()
    ws["A1"] = "{{ZQuery1.SN}}"
    ws["A3"] = "{{ZTable1.SIGNAL_TIME}}"
    ws["A4"] = "{{ZTable1.SIGNAL_1}}"
    ws.row_dimensions[4].height = 30
    ws["A8"], ws["A9"] = 1, 2
    ws["B8"], ws["B9"] = "=A8*2", "=A9*2"
    chart = LineChart()
    chart.add_data(Reference(ws, min_col=1, min_row=4, max_row=4), titles_from_data=False)
    ws.add_chart(chart, "D10")
    wb.save(path)
    # Formulas filled down in a spreadsheet application are stored as one shared formula.
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
    sheet = sheet.replace("<f>A8*2</f>", '<f t="shared" ref="B8:B9" si="0">A8*2</f>')
    sheet = sheet.replace("<f>A9*2</f>", '<f t="shared" si="0"/>')
    parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def make_sheets(path):
    """A data sheet whose name needs quotes, a sheet of formulas over its repeated row, a chart
    below that row and a chart sheet."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Lamp data"
    ws["A2"], ws["B2"], ws["C2"] = "Time", "Lamp 1", "Lamp 2"
    ws["A3"] = "{{ZTable1.SIGNAL_TIME}}"
    ws["B3"] = "{{ZTable1.SIGNAL_1}}"
    ws["C3"] = "{{ZTable1.SIGNAL_2}}"
    ws["A4"], ws["B4"] = "Mean", "=AVERAGE(B3:B3)"
    ws["A5"] = "Below the chart's top"
    ws.merge_cells("A5:C5")
    wb.defined_names.append(DefinedName("Lamp2Values", attr_text="'Lamp data'!$C$3:$C$3"))
    chart = LineChart()
    for column in (2, 3):
        chart.add_data(Reference(ws, min_col=column, min_row=3, max_row=3), titles_from_data=False)
    chart.set_categories(Reference(ws, min_col=1, min_row=3, max_row=3))
    ws.add_chart(chart, "E5")
    summary = wb.create_sheet("Summary")
    summary["A1"] = "Highest"
    summary["B1"] = "=IF(COUNT('Lamp data'!B3:B3)=0,\"\",MAX('Lamp data'!B3:B3))"
    sheet_chart = LineChart()
    sheet_chart.add_data(Reference(ws, min_col=3, min_row=3, max_row=3), titles_from_data=False)
    wb.create_chartsheet("Lamp 2").add_chart(sheet_chart)
    wb.save(path)


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def dump(path):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": {}, "names": {}, "charts": [], "parts": {}}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None or cell.coordinate in ("A1",):
                    cells[cell.coordinate] = {"v": plain(cell.value), "fmt": cell.number_format,
                                              "bold": bool(cell.font and cell.font.b)}
        out["sheets"][ws.title] = {"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                                   "max_row": ws.max_row,
                                   "heights": {str(r): d.height for r, d in ws.row_dimensions.items() if d.height},
                                   "widthA": ws.column_dimensions["A"].width,
                                   "printTitles": ws.print_titles}
    for item in wb.defined_names.definedName:
        out["names"][item.name] = item.attr_text
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            data = z.read(info.filename)
            out["parts"][info.filename] = hashlib.sha1(data).hexdigest()
            if info.filename.startswith("xl/charts/chart"):
                text = data.decode("utf-8")
                out["charts"].append({"part": info.filename, "refs": re.findall(r"<(?:c:)?f>([^<]*)</", text),
                                      "caches": len(re.findall(r"<(?:c:)?(?:numCache|strCache)\b", text))})
            if info.filename.startswith("xl/drawings/drawing"):
                out.setdefault("anchorRows", []).extend(
                    int(row) for row in re.findall(r"<(?:xdr:)?row>(\d+)</", data.decode("utf-8")))
            if info.filename == "xl/workbook.xml":
                out["fullCalcOnLoad"] = 'fullCalcOnLoad="1"' in data.decode("utf-8")
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        globals()["make_" + sys.argv[2]](sys.argv[3])
    else:
        dump(sys.argv[2])
