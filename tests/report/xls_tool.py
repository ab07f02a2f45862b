#!/usr/bin/python3
"""Makes .xls report templates with LibreOffice and reads .xls workbooks back record by record,
for the report tests.

    xls_tool.py make <fixture> <path.xls>     a workbook_tool.py fixture, converted by LibreOffice
    xls_tool.py dump [--strict] <path.xls>    prints the workbook as JSON; "offsets" lists the
                                              stream positions that do not point where they should
                                              (--strict: a worksheet without INDEX is one)
    xls_tool.py render <workbook> <out.png>   the first printed page, as LibreOffice prints it
    xls_tool.py csv <workbook>                the first sheet as LibreOffice calculates it, as CSV
    xls_tool.py pages <workbook>...           each workbook printed by LibreOffice, as JSON: a list
                                              of its pages' text (pdftotext -layout) per workbook
"""
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import openpyxl
import xlrd
import xlrd.compdoc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workbook_tool  # noqa: E402

BOF, EOF, CONTINUE = 0x0809, 0x000A, 0x003C
BOUNDSHEET, EXTERNSHEET, SUPBOOK, NAME = 0x0085, 0x0017, 0x01AE, 0x0018
SST, EXTSST, LABELSST = 0x00FC, 0x00FF, 0x00FD
FORMULA, STRING, SHRFMLA, ARRAY = 0x0006, 0x0207, 0x04BC, 0x0221
ROW, DBCELL, INDEX, DEFCOLWIDTH, DIMENSIONS = 0x0208, 0x00D7, 0x020B, 0x0055, 0x0200
MSODRAWING, AI, SERIES = 0x00EC, 0x1051, 0x1003
NUMBER, LABEL, BLANK, BOOLERR, RK, MULRK, MULBLANK = 0x0203, 0x0204, 0x0201, 0x0205, 0x027E, 0x00BD, 0x00BE
CHART_CACHE_CELLS = {NUMBER, LABEL, BLANK, BOOLERR, LABELSST, RK}
SINGLE_CELLS = CHART_CACHE_CELLS | {FORMULA}
WORKSHEET, CHART = 0x0010, 0x0020


# --- LibreOffice ---------------------------------------------------------------------------

def soffice(arguments, workdir):
    """Runs LibreOffice headless with a profile of its own, so that parallel tests never share one."""
    profile = "file://" + os.path.join(workdir, "profile")
    command = ["soffice", "--headless", "-env:UserInstallation=" + profile] + arguments
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=180)


def convert(source, target_format, workdir):
    """The file LibreOffice converts `source` into, in `workdir`; exits with a message if none."""
    outdir = os.path.join(workdir, "out")
    os.makedirs(outdir, exist_ok=True)
    run = soffice(["--convert-to", target_format, "--outdir", outdir, source], workdir)
    produced = glob.glob(os.path.join(outdir, "*." + target_format))
    if not produced:
        sys.exit("LibreOffice did not convert %s to %s (exit %d): %s"
                 % (source, target_format, run.returncode, run.stdout.decode("utf-8", "replace").strip()))
    return produced[0]


def make(fixture, path):
    maker = getattr(workbook_tool, "make_" + fixture, None)
    if maker is None:
        sys.exit("No fixture " + fixture)
    with tempfile.TemporaryDirectory() as workdir:
        source = os.path.join(workdir, fixture + ".xlsx")
        maker(source)
        if max(ws.max_row for ws in openpyxl.load_workbook(source).worksheets) > 65536:
            sys.exit("The fixture %s uses rows below 65,536, which an .xls sheet cannot hold" % fixture)
        shutil.move(convert(source, "xls", workdir), path)


def render(workbook, png):
    with tempfile.TemporaryDirectory() as workdir:
        source = os.path.join(workdir, "book" + os.path.splitext(workbook)[1])
        shutil.copy(workbook, source)
        pdf = convert(source, "pdf", workdir)
        prefix = os.path.join(workdir, "page")
        run = subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", "-f", "1", "-l", "1", pdf, prefix],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0 or not os.path.exists(prefix + ".png"):
            sys.exit("pdftoppm could not render %s: %s" % (pdf, run.stdout.decode("utf-8", "replace").strip()))
        shutil.move(prefix + ".png", png)


def pages(workbooks):
    """All workbooks go to one LibreOffice, whose start takes longer than printing a workbook."""
    with tempfile.TemporaryDirectory() as workdir:
        sources = []
        for index, workbook in enumerate(workbooks):
            sources.append(os.path.join(workdir, "book%d%s" % (index, os.path.splitext(workbook)[1])))
            shutil.copy(workbook, sources[-1])
        outdir = os.path.join(workdir, "out")
        run = soffice(["--convert-to", "pdf", "--outdir", outdir] + sources, workdir)
        printed = {}
        for workbook, source in zip(workbooks, sources):
            pdf = os.path.join(outdir, os.path.splitext(os.path.basename(source))[0] + ".pdf")
            if not os.path.exists(pdf):
                sys.exit("LibreOffice did not print %s (exit %d): %s"
                         % (workbook, run.returncode, run.stdout.decode("utf-8", "replace").strip()))
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True)
            printed[workbook] = text.stdout.decode("utf-8", "replace").split("\f")[:-1]
        print(json.dumps(printed))


def csv(workbook):
    with tempfile.TemporaryDirectory() as workdir:
        source = os.path.join(workdir, "book" + os.path.splitext(workbook)[1])
        shutil.copy(workbook, source)
        with open(convert(source, "csv", workdir), encoding="utf-8", errors="replace") as text:
            sys.stdout.write(text.read())


# --- Records and substreams ----------------------------------------------------------------

class Record:
    def __init__(self, pos, rt, data):
        self.pos, self.rt, self.data = pos, rt, data

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]


def read_records(stream):
    records, pos = [], 0
    while pos + 4 <= len(stream):
        rt, size = struct.unpack_from("<HH", stream, pos)
        records.append(Record(pos, rt, stream[pos + 4:pos + 4 + size]))
        pos += 4 + size
    return records


class Substream:
    """The records between a BOF and its EOF, without those of the substreams nested in it."""

    def __init__(self, bof):
        self.bof, self.records, self.nested = bof, [], []
        self.kind = bof.u16(2)

    def of(self, *types):
        return [r for r in self.records if r.rt in types]


def substreams(records):
    top, open_ones = [], []
    for record in records:
        if record.rt == BOF:
            sub = Substream(record)
            (open_ones[-1].nested if open_ones else top).append(sub)
            open_ones.append(sub)
        elif record.rt == EOF:
            if open_ones:
                open_ones.pop()
        elif open_ones:
            open_ones[-1].records.append(record)
    return top


def with_continues(records, index):
    """A record and the CONTINUE records behind it."""
    parts = [records[index]]
    for record in records[index + 1:]:
        if record.rt != CONTINUE:
            break
        parts.append(record)
    return parts


# --- Strings -------------------------------------------------------------------------------

def chars(data, pos, count, high):
    if high:
        return data[pos:pos + 2 * count].decode("utf-16-le"), pos + 2 * count
    return data[pos:pos + count].decode("latin-1"), pos + count


def short_string(data, pos):
    """ShortXLUnicodeString: an 8-bit length, the option byte, the characters."""
    return chars(data, pos + 2, data[pos], data[pos + 1] & 1)


def unicode_string(data, pos):
    """XLUnicodeString without rich runs: a 16-bit length, the option byte, the characters."""
    count = struct.unpack_from("<H", data, pos)[0]
    return chars(data, pos + 3, count, data[pos + 2] & 1)


class SstReader:
    """Walks the strings of an SST record and its CONTINUE records; a string's characters go on in
    the next record behind a fresh option byte, its rich runs and ExtRst without one."""

    def __init__(self, parts):
        self.parts, self.part, self.pos = parts, 0, 8

    def here(self):
        """The stream position and the offset in its record (header included) of the next byte."""
        return self.parts[self.part].pos + 4 + self.pos, 4 + self.pos

    def next_part(self):
        if self.pos >= len(self.parts[self.part].data) and self.part + 1 < len(self.parts):
            self.part, self.pos = self.part + 1, 0
            return True
        return False

    def take(self, size):
        data = b""
        while len(data) < size:
            self.next_part()
            piece = self.parts[self.part].data[self.pos:self.pos + size - len(data)]
            if not piece:
                raise ValueError("the SST ends inside a string")
            data += piece
            self.pos += len(piece)
        return data

    def string(self):
        self.next_part()
        count, flags = struct.unpack("<HB", self.take(3))
        runs = struct.unpack("<H", self.take(2))[0] if flags & 8 else 0
        ext = struct.unpack("<I", self.take(4))[0] if flags & 4 else 0
        text, high = "", flags & 1
        while len(text) < count:
            if self.next_part():
                high = self.take(1)[0] & 1
            available = len(self.parts[self.part].data) - self.pos
            n = min(count - len(text), available // (2 if high else 1))
            if n == 0:
                raise ValueError("the SST ends inside a string")
            text += chars(self.take(n * (2 if high else 1)), 0, n, high)[0]
        self.take(4 * runs + ext)
        return text


def read_sst(globals_records):
    """cstTotal, cstUnique, the strings and where each starts, as EXTSST points at them."""
    index = next((i for i, r in enumerate(globals_records) if r.rt == SST), None)
    if index is None:
        return None
    parts = with_continues(globals_records, index)
    total, unique = struct.unpack_from("<II", parts[0].data, 0)
    reader, strings, starts = SstReader(parts), [], []
    try:
        for _ in range(unique):
            reader.next_part()
            starts.append(reader.here())
            strings.append(reader.string())
    except (ValueError, struct.error, UnicodeDecodeError):
        starts = starts[:len(strings)]
    return {"total": total, "unique": unique, "strings": strings, "starts": starts}


# --- Formulas ------------------------------------------------------------------------------

FUNCTIONS = {0: ("COUNT", None), 1: ("IF", None), 2: ("ISNA", 1), 3: ("ISERROR", 1), 4: ("SUM", None),
             5: ("AVERAGE", None), 6: ("MIN", None), 7: ("MAX", None), 8: ("ROW", None), 9: ("COLUMN", None),
             10: ("NA", 0), 12: ("STDEV", None), 15: ("SIN", 1), 16: ("COS", 1), 19: ("PI", 0), 20: ("SQRT", 1),
             24: ("ABS", 1), 25: ("INT", 1), 26: ("SIGN", 1), 27: ("ROUND", 2), 28: ("LOOKUP", None),
             29: ("INDEX", None), 31: ("MID", 3), 32: ("LEN", 1), 33: ("VALUE", 1), 34: ("TRUE", 0),
             35: ("FALSE", 0), 36: ("AND", None), 37: ("OR", None), 38: ("NOT", 1), 39: ("MOD", 2),
             48: ("TEXT", 2), 63: ("RAND", 0), 64: ("MATCH", None), 65: ("DATE", 3), 66: ("TIME", 3),
             67: ("DAY", 1), 68: ("MONTH", 1), 69: ("YEAR", 1), 74: ("NOW", 0), 169: ("COUNTA", None),
             212: ("ROUNDUP", 2), 213: ("ROUNDDOWN", 2), 221: ("TODAY", 0), 336: ("CONCATENATE", None)}
BINARY = {0x03: "+", 0x04: "-", 0x05: "*", 0x06: "/", 0x07: "^", 0x08: "&", 0x09: "<", 0x0A: "<=",
          0x0B: "=", 0x0C: ">=", 0x0D: ">", 0x0E: "<>", 0x0F: " ", 0x10: ",", 0x11: ":"}
ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?", 0x24: "#NUM!",
          0x2A: "#N/A"}
BUILTIN_NAMES = ["Consolidate_Area", "Auto_Open", "Auto_Close", "Extract", "Database", "Criteria", "Print_Area",
                 "Print_Titles", "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate", "Sheet_Title",
                 "_FilterDatabase"]


def column_name(col):
    name = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        name = chr(65 + rest) + name
    return name


def plain_sheet_name(name):
    return re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", name) and not re.fullmatch(r"[A-Za-z]{1,3}[0-9]+", name)


def sheet_prefix(*names):
    """The prefix of a reference to a sheet or a range of sheets, quoted where a name needs it."""
    if all(plain_sheet_name(name) for name in names):
        return ":".join(names) + "!"
    return "'" + ":".join(names).replace("'", "''") + "'!"


def cell_ref(row, col_word, base=None):
    """A cell address from a row and a column word with its relative bits; `base` (row, col) for
    the offsets of a shared formula."""
    row_rel, col_rel = col_word & 0x8000, col_word & 0x4000
    col = col_word & 0x3FFF
    if base is not None:
        if row_rel:
            row = (base[0] + struct.unpack("<h", struct.pack("<H", row))[0]) & 0xFFFF
        if col_rel:
            col = (base[1] + struct.unpack("<b", bytes([col & 0xFF]))[0]) & 0xFF
    return "%s%s%s%d" % ("" if col_rel else "$", column_name(col), "" if row_rel else "$", row + 1)


def area_ref(data, pos, base=None):
    row1, row2, col1, col2 = struct.unpack_from("<HHHH", data, pos)
    return cell_ref(row1, col1, base) + ":" + cell_ref(row2, col2, base)


class FormulaDecoder:
    """Turns BIFF8 parsed formulas (rgce) into the text a spreadsheet shows, without the "=".
    Unknown tokens end the text with "?<hex>"."""

    def __init__(self, sheet_names, xti, supbooks, names):
        self.sheet_names, self.xti, self.supbooks, self.names = sheet_names, xti, supbooks, names

    def sheet(self, ixti):
        if ixti >= len(self.xti):
            return "?xti%d!" % ixti
        book, first, last = self.xti[ixti]
        if book >= len(self.supbooks) or self.supbooks[book] != "self":
            return "[%d]!" % book
        if first >= len(self.sheet_names) or last >= len(self.sheet_names):
            return "#REF!"
        if first == last:
            return sheet_prefix(self.sheet_names[first])
        return sheet_prefix(self.sheet_names[first], self.sheet_names[last])

    def decode(self, rgce, base=None):
        stack, pos = [], 0
        while pos < len(rgce):
            ptg = rgce[pos]
            try:
                step = self.token(ptg, rgce, pos + 1, stack, base)
            except (IndexError, struct.error, UnicodeDecodeError):  # a token cut short or an empty stack
                step = None
            if step is None:
                stack.append("?%02x" % ptg)
                break
            pos = step
        return "".join(stack)

    def token(self, ptg, data, pos, stack, base):
        """Applies one token to the stack; the position behind it, or None for an unknown token."""
        if ptg in BINARY:
            right, left = stack.pop(), stack.pop()
            stack.append(left + BINARY[ptg] + right)
            return pos
        simple = {0x12: lambda: "+" + stack.pop(), 0x13: lambda: "-" + stack.pop(),
                  0x14: lambda: stack.pop() + "%", 0x15: lambda: "(" + stack.pop() + ")", 0x16: lambda: ""}
        if ptg in simple:
            stack.append(simple[ptg]())
            return pos
        if ptg < 0x20:
            return self.operand(ptg, data, pos, stack)
        return self.classed(0x20 | (ptg & 0x1F), data, pos, stack, base)

    def operand(self, ptg, data, pos, stack):
        if ptg == 0x17:
            text, end = short_string(data, pos)
            stack.append('"' + text.replace('"', '""') + '"')
            return end
        if ptg == 0x19:
            return self.attr(data, pos, stack)
        values = {0x1C: (1, lambda: ERRORS.get(data[pos], "#ERR%d" % data[pos])),
                  0x1D: (1, lambda: "TRUE" if data[pos] else "FALSE"),
                  0x1E: (2, lambda: str(struct.unpack_from("<H", data, pos)[0])),
                  0x1F: (8, lambda: "%.15g" % struct.unpack_from("<d", data, pos)[0])}
        if ptg not in values:
            return None
        size, value = values[ptg]
        stack.append(value())
        return pos + size

    def attr(self, data, pos, stack):
        grbit, count = data[pos], struct.unpack_from("<H", data, pos + 1)[0]
        if grbit & 0x10:
            stack.append("SUM(" + stack.pop() + ")")
        return pos + 3 + (2 * (count + 1) if grbit & 0x04 else 0)

    def classed(self, base_ptg, data, pos, stack, base):
        if base_ptg in (0x21, 0x22):
            return self.function(base_ptg, data, pos, stack)
        if base_ptg in (0x26, 0x27, 0x28):  # the reference follows as a subexpression
            return pos + 6
        if base_ptg == 0x29:
            return pos + 2
        references = {0x24: (4, lambda: cell_ref(*struct.unpack_from("<HH", data, pos))),
                      0x25: (8, lambda: area_ref(data, pos)),
                      0x2A: (4, lambda: "#REF!"), 0x2B: (8, lambda: "#REF!"),
                      0x2C: (4, lambda: cell_ref(*struct.unpack_from("<HH", data, pos), base=base or (0, 0))),
                      0x2D: (8, lambda: area_ref(data, pos, base or (0, 0))),
                      0x23: (4, lambda: self.name(struct.unpack_from("<I", data, pos)[0])),
                      0x39: (6, lambda: self.name(struct.unpack_from("<H", data, pos + 2)[0])),
                      0x3A: (6, lambda: self.sheet(self.ixti(data, pos)) + cell_ref(*struct.unpack_from(
                          "<HH", data, pos + 2))),
                      0x3B: (10, lambda: self.sheet(self.ixti(data, pos)) + area_ref(data, pos + 2)),
                      0x3C: (6, lambda: self.sheet(self.ixti(data, pos)) + "#REF!"),
                      0x3D: (10, lambda: self.sheet(self.ixti(data, pos)) + "#REF!")}
        if base_ptg not in references:
            return None
        size, value = references[base_ptg]
        stack.append(value())
        return pos + size

    @staticmethod
    def ixti(data, pos):
        return struct.unpack_from("<H", data, pos)[0]

    def name(self, index):
        return self.names[index - 1] if 0 < index <= len(self.names) else "?name%d" % index

    def function(self, base_ptg, data, pos, stack):
        if base_ptg == 0x22:
            argc, iftab = data[pos] & 0x7F, struct.unpack_from("<H", data, pos + 1)[0] & 0x7FFF
            end = pos + 3
        else:
            iftab, end = struct.unpack_from("<H", data, pos)[0], pos + 2
            if iftab not in FUNCTIONS or FUNCTIONS[iftab][1] is None:
                return None
            argc = FUNCTIONS[iftab][1]
        if argc > len(stack):
            return None
        args = stack[len(stack) - argc:] if argc else []
        del stack[len(stack) - argc:]
        if iftab == 255 and args:  # an add-in or macro function: its name is the first argument
            name, args = args[0], args[1:]
        else:
            name = FUNCTIONS.get(iftab, ("?F%d" % iftab,))[0]
        stack.append(name + "(" + ",".join(args) + ")")
        return end


# --- The workbook globals ------------------------------------------------------------------

class Globals:
    def __init__(self, records):
        self.records = records
        self.sheets = [(r.u32(0), r.data[5], short_string(r.data, 6)[0]) for r in records if r.rt == BOUNDSHEET]
        self.sheet_names = [name for _, _, name in self.sheets]
        self.supbooks = [supbook_kind(r) for r in records if r.rt == SUPBOOK]
        self.xti = []
        for r in records:
            if r.rt == EXTERNSHEET:
                self.xti = [struct.unpack_from("<HHH", r.data, 2 + 6 * i) for i in range(r.u16(0))]
        self.name_records = [r for r in records if r.rt == NAME]
        self.names = [name_text(r)[0] for r in self.name_records]
        self.decoder = FormulaDecoder(self.sheet_names, self.xti, self.supbooks, self.names)


def supbook_kind(record):
    marker = record.u16(2)
    return {0x0401: "self", 0x3A01: "addin"}.get(marker, "external")


def name_text(record):
    """A NAME record's name (built-in ones as _xlnm.<name>), its sheet (0 for the workbook), and
    where its formula starts."""
    grbit, cch, itab = record.u16(0), record.data[3], record.u16(8)
    text, end = chars(record.data, 15, cch, record.data[14] & 1)
    if grbit & 0x20:
        code = ord(text[0]) if text else -1
        text = "_xlnm." + (BUILTIN_NAMES[code] if 0 <= code < len(BUILTIN_NAMES) else "?%d" % code)
    return text, itab, end


def dump_names(book):
    names = {}
    for record in book.name_records:
        text, itab, start = name_text(record)
        if 0 < itab <= len(book.sheet_names):
            text = sheet_prefix(book.sheet_names[itab - 1]) + text
        names[text] = book.decoder.decode(record.data[start:start + record.u16(4)])
    return names


# --- Sheets --------------------------------------------------------------------------------

def cell_positions(record):
    """The (row, column) of each cell a cell record holds."""
    if record.rt in SINGLE_CELLS:
        return [(record.u16(0), record.u16(2))]
    if record.rt in (MULRK, MULBLANK):
        row, first = record.u16(0), record.u16(2)
        last = record.u16(len(record.data) - 2)
        return [(row, col) for col in range(first, last + 1)]
    return []


def cached_value(record, following):
    raw = record.data[6:14]
    if raw[6:8] != b"\xff\xff":
        return struct.unpack("<d", raw)[0]
    if raw[0] == 0:
        return unicode_string(following.data, 0)[0] if following and following.rt == STRING else None
    if raw[0] == 1:
        return bool(raw[2])
    if raw[0] == 2:
        return ERRORS.get(raw[2], "#ERR")
    return ""


def formulas(sheet, decoder):
    """{(row, col): {"v", "cached", "alwaysCalc"}} for the FORMULA records of a sheet; shared and
    array formulas are spelt out for each cell."""
    records = sheet.records
    shared = {}
    for r in records:
        if r.rt == SHRFMLA:
            shared[(r.u16(0), r.data[4])] = r.data[10:10 + r.u16(8)]
        elif r.rt == ARRAY:
            shared[(r.u16(0), r.data[4])] = r.data[14:14 + r.u16(12)]
    found = {}
    for i, r in enumerate(records):
        if r.rt != FORMULA:
            continue
        row, col = r.u16(0), r.u16(2)
        rgce = r.data[22:22 + r.u16(20)]
        if rgce[:1] == b"\x01" and len(rgce) >= 5:
            key = struct.unpack_from("<HH", rgce, 1)
            text = decoder.decode(shared[key], (row, col)) if key in shared else "?01"
        else:
            text = decoder.decode(rgce)
        following = records[i + 1] if i + 1 < len(records) else None
        found[(row, col)] = {"v": "=" + text, "cached": cached_value(r, following),
                             "alwaysCalc": bool(r.u16(14) & 1)}
    return found


def plain_number(value):
    return int(value) if isinstance(value, float) and value.is_integer() and abs(value) < 2 ** 53 else value


def xlrd_value(book, cell):
    if cell.ctype == xlrd.XL_CELL_DATE:
        if 0 <= cell.value < 1:
            return xlrd.xldate.xldate_as_datetime(cell.value, book.datemode).time().isoformat()
        return xlrd.xldate_as_datetime(cell.value, book.datemode).isoformat()
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return plain_number(cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, "#ERR")
    return cell.value


def number_format(book, xf):
    found = book.format_map.get(xf.format_key)
    return found.format_str if found else "?%d" % xf.format_key


def dump_cells(book, sh, found):
    cells = {}
    for row in range(sh.nrows):
        for col in range(sh.row_len(row)):
            cell = sh.cell(row, col)
            address = column_name(col) + str(row + 1)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) and address != "A1":
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            blank = cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)
            entry = {"v": None if blank else xlrd_value(book, cell), "fmt": number_format(book, xf),
                     "bold": bool(font.bold or font.weight >= 700)}
            entry.update(found.get((row, col), {}))
            if "cached" in entry:
                entry["cached"] = plain_number(entry["cached"])
            cells[address] = entry
    cells.setdefault("A1", {"v": None, "fmt": "General", "bold": False})
    return cells


def dump_sheet(book, sh, found):
    merged = sorted("%s%d:%s%d" % (column_name(c1), r1 + 1, column_name(c2 - 1), r2)
                    for r1, r2, c1, c2 in sh.merged_cells)
    heights = {str(r + 1): info.height / 20 for r, info in sh.rowinfo_map.items() if info.height_mismatch}
    width = sh.colinfo_map[0].width / 256 if 0 in sh.colinfo_map else None
    return {"cells": dump_cells(book, sh, found), "merged": merged, "max_row": sh.nrows,
            "heights": heights, "widthA": width}


def dump_sheets(data, book, sheets):
    """The cells through xlrd, with the formulas from the records; ({}, error) if xlrd cannot read
    the file."""
    try:
        xbook = xlrd.open_workbook(file_contents=data, formatting_info=True, logfile=open(os.devnull, "w"))
    except Exception as error:  # xlrd follows BOUNDSHEET offsets: a broken one stops it
        return {}, str(error)
    out = {}
    for (_, _, name), sheet in zip(book.sheets, sheets):
        if sheet.kind == WORKSHEET and name in xbook.sheet_names():
            out[name] = dump_sheet(xbook, xbook.sheet_by_name(name), formulas(sheet, book.decoder))
    return out, None


# --- Charts and drawings -------------------------------------------------------------------

def dump_chart(chart, sheet_name, decoder):
    refs = [decoder.decode(r.data[8:8 + r.u16(6)]) for r in chart.records if r.rt == AI and r.data[1] == 2]
    counts = [[r.u16(4), r.u16(6)] for r in chart.records if r.rt == SERIES]
    caches = sum(1 for r in chart.records if r.rt in CHART_CACHE_CELLS)
    return {"sheet": sheet_name, "refs": refs, "counts": counts, "caches": caches}


def dump_charts(book, sheets):
    charts = []
    for (_, _, name), sheet in zip(book.sheets, sheets):
        if sheet.kind == CHART:
            charts.append(dump_chart(sheet, name, book.decoder))
        charts.extend(dump_chart(c, name, book.decoder) for c in sheet.nested if c.kind == CHART)
    return charts


def client_anchors(data, start=0, end=None):
    """[row1, row2] of every ClientAnchor in OfficeArt records: containers (version 0xF) are
    entered, atoms skipped."""
    end = len(data) if end is None else end
    rows, pos = [], start
    while pos + 8 <= end:
        ver_inst, kind, size = struct.unpack_from("<HHI", data, pos)
        body = pos + 8
        if ver_inst & 0xF == 0xF:
            rows.extend(client_anchors(data, body, min(body + size, end)))
        elif kind == 0xF010 and size >= 18:
            rows.append([struct.unpack_from("<H", data, body + 6)[0], struct.unpack_from("<H", data, body + 14)[0]])
        pos = body + size
    return rows


def dump_anchors(book, sheets):
    return {name: client_anchors(b"".join(r.data for r in sheet.of(MSODRAWING)))
            for (_, _, name), sheet in zip(book.sheets, sheets)}


# --- Offsets -------------------------------------------------------------------------------

def check_boundsheets(book, sheets):
    problems = []
    if len(book.sheets) != len(sheets):
        problems.append("%d BOUNDSHEET records for %d sheet substreams" % (len(book.sheets), len(sheets)))
    for (pos, _, name), sheet in zip(book.sheets, sheets):
        if pos != sheet.bof.pos:
            problems.append("BOUNDSHEET %s: lbPlyPos %d, but the sheet's BOF is at %d" % (name, pos, sheet.bof.pos))
    return problems


def cell_records(sheet):
    return [r for r in sheet.records if cell_positions(r)]


def check_dimensions(name, sheet):
    cells = [p for r in cell_records(sheet) for p in cell_positions(r)]
    want = (min(r for r, _ in cells), max(r for r, _ in cells) + 1,
            min(c for _, c in cells), max(c for _, c in cells) + 1) if cells else (0, 0, 0, 0)
    problems = []
    for r in sheet.of(DIMENSIONS):
        have = struct.unpack_from("<IIHH", r.data, 0)
        if have != want:
            problems.append("DIMENSIONS of %s: rwMic %d, rwMac %d, colMic %d, colMac %d, but the cells need "
                            "%d, %d, %d, %d" % ((name,) + have + want))
    if not sheet.of(DIMENSIONS):
        problems.append("%s has no DIMENSIONS" % name)
    return problems


def row_numbers(sheet):
    return sorted({r.u16(0) for r in sheet.of(ROW)} | {p[0] for r in cell_records(sheet) for p in cell_positions(r)})


def check_index(name, sheet, strict):
    index = sheet.of(INDEX)
    if not index:
        return ["%s has no INDEX" % name] if strict else []
    record, problems = index[0], []
    rw_mic, rw_mac, ib_xf = record.u32(4), record.u32(8), record.u32(12)
    rows = row_numbers(sheet)
    want = (rows[0], rows[-1] + 1) if rows else (0, 0)
    if (rw_mic, rw_mac) != want:
        problems.append("INDEX of %s: rwMic %d, rwMac %d, but the rows need %d, %d" % ((name, rw_mic, rw_mac) + want))
    defcolwidth = [r.pos for r in sheet.of(DEFCOLWIDTH)]
    if ib_xf not in defcolwidth:
        problems.append("INDEX of %s: ibXF %d, but DEFCOLWIDTH is at %s" % (name, ib_xf, defcolwidth or "no position"))
    pointers = [record.u32(16 + 4 * i) for i in range((len(record.data) - 16) // 4)]
    dbcells = [r.pos for r in sheet.of(DBCELL)]
    if pointers != dbcells:
        problems.append("INDEX of %s: rgibRw %s, but the DBCELL records are at %s" % (name, pointers, dbcells))
    return problems


def row_blocks(sheet):
    """Each DBCELL with the ROW and cell records of its block (those since the previous DBCELL)."""
    blocks, rows, cells = [], [], []
    for r in sheet.records:
        if r.rt == ROW:
            rows.append(r)
        elif cell_positions(r):
            cells.append(r)
        elif r.rt == DBCELL:
            blocks.append((r, rows, cells))
            rows, cells = [], []
    return blocks


def check_dbcell(name, dbcell, rows, cells):
    where = "DBCELL at %d in %s" % (dbcell.pos, name)
    if not rows:
        return ["%s: no ROW records before it" % where]
    problems = []
    if dbcell.pos - dbcell.u32(0) != rows[0].pos:
        problems.append("%s: dbRtrw %d points at %d, but the block's first ROW is at %d"
                        % (where, dbcell.u32(0), dbcell.pos - dbcell.u32(0), rows[0].pos))
    offsets = [dbcell.u16(4 + 2 * i) for i in range((len(dbcell.data) - 4) // 2)]
    if len(offsets) != len(rows):
        problems.append("%s: %d rgdb offsets for %d ROW records" % (where, len(offsets), len(rows)))
    pointer = rows[0].pos + 20  # the start of the second ROW record, or the end of the only one
    for row, offset in zip(rows, offsets):
        pointer += offset
        first = next((c.pos for c in cells if cell_positions(c)[0][0] == row.u16(0)), None)
        if first is not None and pointer != first:
            problems.append("%s: rgdb for row %d points at %d, but its first cell is at %d"
                            % (where, row.u16(0) + 1, pointer, first))
        pointer = pointer if first is None else first  # one wrong offset is one problem
        if first is None and offset != 0:
            problems.append("%s: rgdb for row %d is %d, but the row has no cells" % (where, row.u16(0) + 1, offset))
    return problems


def check_extsst(records, sst):
    extsst = [r for r in records if r.rt == EXTSST]
    if sst is None or not extsst:
        return [] if sst is None and not extsst else ["SST without EXTSST" if sst else "EXTSST without SST"]
    record, problems = extsst[0], []
    step = record.u16(0)
    buckets = [struct.unpack_from("<IH", record.data, 2 + 8 * k) for k in range((len(record.data) - 2) // 8)]
    if step == 0:
        return ["EXTSST: dsst is 0"]
    want = -(-sst["unique"] // step)
    if len(buckets) != want:
        problems.append("EXTSST: %d buckets of %d strings for %d strings" % (len(buckets), step, sst["unique"]))
    for k, (ib, cb_offset) in enumerate(buckets):
        index = k * step
        if index >= len(sst["starts"]):
            problems.append("EXTSST bucket %d: string %d does not exist" % (k, index))
        elif (ib, cb_offset) != sst["starts"][index]:
            problems.append("EXTSST bucket %d: ib %d, cbOffset %d, but string %d starts at %d, offset %d"
                            % ((k, ib, cb_offset, index) + sst["starts"][index]))
    return problems


def check_offsets(globals_records, book, sheets, sst, strict):
    problems = check_boundsheets(book, sheets) + check_extsst(globals_records, sst)
    for (_, _, name), sheet in zip(book.sheets, sheets):
        if sheet.kind != WORKSHEET:
            continue
        problems += check_dimensions(name, sheet) + check_index(name, sheet, strict)
        for dbcell, rows, cells in row_blocks(sheet):
            problems += check_dbcell(name, dbcell, rows, cells)
    return problems


# --- The dump ------------------------------------------------------------------------------

def stream_names(doc):
    return [d.name for d in doc.dirlist if d.etype == 2]


def dump(path, strict=False):
    with open(path, "rb") as f:
        data = f.read()
    try:
        doc = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, "w"))
    except xlrd.compdoc.CompDocError as error:
        sys.exit("%s is not a compound file: %s" % (path, error))
    stream = doc.get_named_stream("Workbook") or doc.get_named_stream("Book")
    if not stream:
        sys.exit("%s has no Workbook stream" % path)
    parts = substreams(read_records(stream))
    globals_sub, sheets = parts[0], parts[1:]
    book = Globals(globals_sub.records)
    sst = read_sst(globals_sub.records)
    out = {}
    out["sheets"], read_error = dump_sheets(data, book, sheets)
    if read_error:
        out["readError"] = read_error
    out["names"] = dump_names(book)
    out["charts"] = dump_charts(book, sheets)
    out["anchorRows"] = dump_anchors(book, sheets)
    labelsst = sum(1 for r in read_records(stream) if r.rt == LABELSST)
    out["sst"] = {"unique": sst["unique"], "total": sst["total"], "strings": len(sst["strings"]),
                  "labelsst": labelsst} if sst else {"unique": 0, "total": 0, "strings": 0, "labelsst": labelsst}
    out["streams"] = stream_names(doc)
    out["offsets"] = check_offsets(globals_sub.records, book, sheets, sst, strict)
    print(json.dumps(out))


if __name__ == "__main__":
    command, arguments = sys.argv[1] if len(sys.argv) > 2 else "", sys.argv[2:]
    if command in ("dump", "render", "csv") and not os.path.isfile(arguments[-1 if command != "render" else 0]):
        sys.exit("No such workbook: " + arguments[-1 if command != "render" else 0])
    if command == "make":
        make(*arguments)
    elif command == "dump":
        dump(arguments[-1], strict="--strict" in arguments)
    elif command == "render":
        render(*arguments)
    elif command == "csv":
        csv(*arguments)
    elif command == "pages":
        pages(arguments)
    else:
        sys.exit(__doc__)
