#!/usr/bin/python3
"""Writes Chart.template.xlsx, the report template shipped with Kandelo.

Run at development time (/usr/bin/python3 with python3-openpyxl); the result is committed.
Chart.template.xls is the same workbook saved as Excel 97-2003 by LibreOffice
(soffice --headless --convert-to xls Chart.template.xlsx) and committed as well.
The tags it uses are described in docs/report-templates.md.
"""
import sys

import openpyxl
from openpyxl.chart import Reference, ScatterChart, Series
from openpyxl.chart.shapes import GraphicalProperties
from openpyxl.utils import get_column_letter
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

INK = "1F3864"
PALE = "D9E2F3"
# The tester page's chart (src/widgets/BandChart.cpp) draws lamps 1 to 5 in these colours on this
# grey: the report's chart matches it, so that a lamp reads the same on screen and on paper.
LAMP_COLOURS = ["FF0000", "0000FF", "00FFFF", "FFFF00", "00FF40"]
CHART_BACKGROUND = "464646"
# Unambiguous in every locale, unlike month/day; a General cell would get the report's own format.
DATE_TIME = "yyyy-mm-dd hh:mm:ss"
thin = Side(style="thin", color="8EA9DB")
box = Border(left=thin, right=thin, top=thin, bottom=thin)
header_fill = PatternFill("solid", fgColor=PALE)
bold = Font(bold=True, color=INK)


def header(cell, text):
    cell.value = text
    cell.font = bold
    cell.fill = header_fill
    cell.border = box
    cell.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)


def print_setup(ws, orientation, title_rows, title_cols=None):
    """Fits the sheet to the paper's width, repeats its headings on every page and numbers the
    pages in the footer."""
    ws.page_setup.orientation = orientation
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.print_options.horizontalCentered = True
    # Written absolute ("$2:$2"), as spreadsheet applications write them: LibreOffice repeats
    # nothing for the relative "2:2".
    ws.print_title_rows = title_rows
    if title_cols:
        ws.print_title_cols = title_cols
    ws.oddHeader.left.text = "&A"
    ws.oddHeader.right.text = "&F"
    ws.oddFooter.center.text = "Page &P of &N"


def report_sheet(ws):
    ws.title = "Report"
    ws.sheet_view.showGridLines = False
    for column, width in zip("ABCDEFGHI", [21, 16, 16, 16, 21, 16, 4, 4, 4]):
        ws.column_dimensions[column].width = width
    ws["A1"] = "Lamp Life Test Report"
    ws["A1"].font = Font(bold=True, size=18, color=INK)
    ws.merge_cells("A1:F1")
    ws.row_dimensions[1].height = 30
    for col in "ABCDEF":
        ws[col + "1"].border = Border(bottom=Side(style="medium", color=INK))

    labels = [("A3", "Data file"), ("A4", "Report date"), ("A5", "Readings"), ("D4", "First reading"),
              ("D5", "Last reading")]
    for address, text in labels:
        ws[address] = text
        ws[address].font = bold
    ws["B3"] = "{{ReportCaption}}"
    ws.merge_cells("B3:F3")
    # A long path wraps inside the merged cell instead of running off the page.
    ws["B3"].alignment = Alignment(wrap_text=True, vertical="top")
    ws["A3"].alignment = Alignment(vertical="top")
    ws.row_dimensions[3].height = 30
    ws["B4"] = "{{Current_Date}}"
    # The totals over every reading come from the engine: a long run's readings are thinned on
    # the Readings sheet, so formulas over its rows would summarise the thinned rows only.
    ws["B5"] = "{{Readings_Count}}"
    ws["E4"] = "{{Readings_First}}"
    ws["E5"] = "{{Readings_Last}}"
    for address in ("B4", "B5", "E4", "E5"):
        ws[address].alignment = Alignment(horizontal="left")
    ws["B4"].number_format = ws["E4"].number_format = ws["E5"].number_format = DATE_TIME
    ws.merge_cells("B4:C4")
    ws.merge_cells("E4:F4")
    ws.merge_cells("E5:F5")

    chart = ScatterChart()
    chart.title = "Lamp readings (mean of each stretch of the run)"
    chart.style = 2
    chart.y_axis.title = "Reading"
    chart.x_axis.title = "Time"
    chart.x_axis.number_format = "yyyy-mm-dd hh:mm"
    chart.x_axis.majorGridlines = None
    chart.height = 9.5
    chart.width = 24
    chart.legend.position = "b"
    chart.plot_area.graphicalProperties = GraphicalProperties(solidFill=CHART_BACKGROUND)
    times = Reference(readings, min_col=1, min_row=3, max_row=3)
    for lamp in range(1, 6):
        values = Reference(readings, min_col=1 + lamp, min_row=2, max_row=3)
        series = Series(values, times, title_from_data=True)
        series.marker.symbol = "none"
        series.smooth = False
        series.graphicalProperties.line.solidFill = LAMP_COLOURS[lamp - 1]
        series.graphicalProperties.line.width = 15000
        chart.series.append(series)
    chart.x_axis.delete = False
    chart.y_axis.delete = False
    ws.add_chart(chart, "A7")

    ws["A27"] = "Summary"
    ws["A27"].font = Font(bold=True, size=13, color=INK)
    for column, text in zip("ABCDE", ["Lamp", "Minimum", "Maximum", "Average", "Last reading"]):
        header(ws[column + "28"], text)
    for lamp in range(1, 6):
        row = 28 + lamp
        ws[f"A{row}"] = f"Lamp {lamp}"
        for column, statistic in zip("BCDE", ["Min", "Max", "Mean", "Last"]):
            ws[f"{column}{row}"] = "{{Signal_%d_%s}}" % (lamp, statistic)
        for column in "ABCDE":
            ws[f"{column}{row}"].border = box
            if column != "A":
                ws[f"{column}{row}"].number_format = "0.0"

    ws["A35"] = "Lamps under test"
    ws["A35"].font = Font(bold=True, size=13, color=INK)
    header(ws["A36"], "Channel")
    header(ws["B36"], "Serial number")
    ws.merge_cells("B36:C36")
    ws["A37"] = "{{ZQuery1.CHANNEL}}"
    ws["B37"] = "{{ZQuery1.SN}}"
    ws.merge_cells("B37:C37")
    for address in ("A37", "B37", "C37"):
        ws[address].border = box
    ws["A37"].alignment = Alignment(horizontal="center")

    ws["A39"] = "Lamp life"
    ws["A39"].font = Font(bold=True, size=13, color=INK)
    life_columns = [("Channel", "CHANNEL", "0"), ("Serial number", "SN", "General"),
                    ("State", "STATE", "General"), ("Burn hours", "BURN_HOURS", "0.0"),
                    ("Failed at", "FAILED_AT", DATE_TIME)]
    for column, (text, field, number_format) in zip("ABCDE", life_columns):
        header(ws[column + "40"], text)
        cell = ws[column + "41"]
        cell.value = "{{Life.%s}}" % field
        cell.number_format = number_format
        cell.border = box
    ws["A41"].alignment = Alignment(horizontal="center")

    ws["A43"] = "Weibull fit over the lamps of this file"
    ws["A43"].font = bold
    ws.merge_cells("A43:E43")
    fit = [("Shape (beta)", "Life_Shape", "0.000"), ("Scale (eta), hours", "Life_Scale", "0.0"),
           ("B10 life, hours", "Life_B10", "0.0"), ("B50 life, hours", "Life_B50", "0.0")]
    for row, (text, name, number_format) in enumerate(fit, start=44):
        ws[f"A{row}"] = text
        ws[f"B{row}"] = "{{%s}}" % name
        ws[f"B{row}"].number_format = number_format
        ws[f"B{row}"].alignment = Alignment(horizontal="left")
    ws["C44"] = '=IF(B44="","No fit: it needs at least two failed lamps","")'
    ws.merge_cells("C44:F44")

    print_setup(ws, "portrait", "$1:$1")


def readings_sheet(ws):
    """The run thinned to at most [Report] ChartPoints rows: each row is one stretch of the run,
    its first time, each lamp's mean (B to F, which the chart draws), then each lamp's minimum and
    maximum, and the readings in the stretch."""
    ws.title = "Readings"
    title(ws, "Readings of {{ReportCaption}}", "A1:F1")
    ws["G1"] = "Each row is one stretch of the run: its first time and each lamp's mean, minimum and maximum."
    ws["G1"].alignment = Alignment(wrap_text=True, vertical="top")
    ws.merge_cells("G1:Q1")
    columns = [("Time", "SIGNAL_TIME", DATE_TIME)]
    columns += [(f"Lamp {lamp} mean", f"SIGNAL_{lamp}_MEAN", "0.0") for lamp in range(1, 6)]
    for lamp in range(1, 6):
        columns += [(f"Lamp {lamp} min", f"SIGNAL_{lamp}_MIN", "0.0"),
                    (f"Lamp {lamp} max", f"SIGNAL_{lamp}_MAX", "0.0")]
    columns.append(("Readings", "READINGS", "0"))
    data_block(ws, "ZTable1Thinned", columns)
    # Seventeen columns: across the long side of the paper they stay large enough to read.
    print_setup(ws, "landscape", "$2:$2", "$A:$A")


def hourly_sheet(ws):
    ws.title = "Hourly"
    title(ws, "Hourly means of {{ReportCaption}}", "A1:G1")
    columns = [("Hour", "HOUR_START", DATE_TIME)]
    columns += [(f"Lamp {lamp} mean", f"SIGNAL_{lamp}_MEAN", "0.0") for lamp in range(1, 6)]
    columns.append(("Readings", "READINGS", "0"))
    data_block(ws, "Hourly", columns)
    print_setup(ws, "portrait", "$2:$2", "$A:$A")


def title(ws, text, cells):
    """A data sheet's title over `cells`, two lines high so that a long path wraps inside it."""
    ws["A1"] = text
    ws["A1"].font = Font(bold=True, size=13, color=INK)
    ws["A1"].alignment = Alignment(wrap_text=True, vertical="top")
    ws.merge_cells(cells)
    ws.row_dimensions[1].height = 36


def data_block(ws, data_set, columns):
    """Headings in row 2 and the repeated row 3 of a data set's fields, the times in column A."""
    ws.column_dimensions["A"].width = 21
    ws.row_dimensions[2].height = 30
    for index, (text, field, number_format) in enumerate(columns):
        letter = get_column_letter(index + 1)
        header(ws[f"{letter}2"], text)
        cell = ws[f"{letter}3"]
        cell.value = "{{%s.%s}}" % (data_set, field)
        cell.number_format = number_format
        if index:
            ws.column_dimensions[letter].width = 10
    ws.freeze_panes = "B3"


wb = openpyxl.Workbook()
report = wb.active
readings = wb.create_sheet("Readings")
readings_sheet(readings)
hourly_sheet(wb.create_sheet("Hourly"))
report_sheet(report)
wb.save(sys.argv[1] if len(sys.argv) > 1 else "Chart.template.xlsx")
