#!/usr/bin/python3
"""Writes the workbooks with which the import is tested for what it must not
do silently, each in the three formats (.xls, .xlsx, .ods) with the writers of
make_workbooks.py:

    truth-wrong.*      no sheet of any table
    truth-titles.*     each table's sheet with only its title row
    truth-untitled.*   each table's sheet typed without a title row
    truth-leftout.*    records that cannot all be placed (full tables, PDOs
                       that are not there, a tab flag of neither tab)
    truth-unfit.*      a record holding text that no XML document can hold
    truth-roundtrip.*  sdopdo, emcydef and emcyword made from the files that
                       `export --title-row` writes (title-row/*.csv here), the
                       fields typed as a spreadsheet program types a CSV file's
    truth-newpdo.*     a PDO table with a PDO sorted before those of
                       kThreePdos in bridge_test_support.h

Run once; the results are committed.
"""
import csv
import os
import re
import shutil
import tempfile
import zipfile

from make_definition_workbooks import EMCY_TITLES, WORD_TITLES, word
from make_workbooks import write_ods, write_xls, write_xlsx

HERE = os.path.dirname(os.path.abspath(__file__))

SDO_TITLES = ["conf", "Index", "Subindex", "devID", "Index", "Subindex", "nbyte", "mnemonico"]
RPDO_TITLES = ["cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"]
SDOPDO_TITLES = ["index", "subindex", "nrpdo", "poscomp"]


def emcy(id_dev, bypass_set, mask="0"):
    return [id_dev, mask, 0, 0, 0, 0, 0, 0, 0, 0, 0, bypass_set]


# Records of each table that place whole in a project whose PDOs are those of
# kThreePdos in bridge_test_support.h (side A two, side B one).
RECORDS = {
    "sdo": [[16, "0x2000", 1, 5, "0x6000", 2, 4, "speed"],
            [17, "0x2100", 0, 6, "0x6100", 0, 2, "torque"],
            [0, "0x2001", 0, 7, "0x6001", 1, 1, "ramp"]],
    "rpdodef": [["0x181", 5, "01", 1, 2], ["0x201", 7, "10", 3, 4], ["0x182", 6, "00", 5, 6]],
    "sdopdo": [["0x2000", 1, 1, 33], [8192, 2, 2, 0], ["0x3000", 0, 129, 18],
               ["0x3001", 0, 129, 1], ["0x2001", 0, 1, 0]],
    "emcydef": [emcy(3, 5), emcy(12, 39, "0x1000"), emcy(4, 1), emcy(5, 33)],
    "emcyword": [word(4096, 1, 0, 5, ["0x01", 0, 37]), word(8192, 0, 1, 6, [0, "0xFF", 1]),
                 word(100, 2, 0, 7, [None, None, None])],
}
# Without a title row the sheet is only as wide as its records: each word
# gives its last field, so that the sheet has the 52 columns the import needs.
for record in RECORDS["emcyword"]:
    record[-1] = 0
TITLES = {"sdo": SDO_TITLES, "rpdodef": RPDO_TITLES, "sdopdo": SDOPDO_TITLES,
          "emcydef": EMCY_TITLES, "emcyword": WORD_TITLES}

LEFT_OUT = [
    # 1501 records for table A: the last does not fit.
    ("sdo", [SDO_TITLES] + [[0, "0x%04X" % (0x2000 + i), 0, 1, "0x6000", 0, 1, None]
                            for i in range(1501)] + [[1, "0x3000", 0, 1, "0x6000", 0, 1, None]]),
    # 12 records for table A: rows 12 and 13 do not fit.
    ("rpdodef", [RPDO_TITLES] + [["0x%X" % (0x181 + i), 1, "00", None, None] for i in range(12)]
     + [["0x201", 1, "10", None, None]]),
    # Side A has two PDOs, side B one.
    ("sdopdo", [SDOPDO_TITLES, ["0x2000", 1, 1, 0], ["0x2001", 0, 3, 0], ["0x3000", 0, 130, 0],
                ["0x3001", 0, 129, 0]]),
    ("emcyword", [WORD_TITLES, word(1, 1, 0, 5, [None] * 3), word(2, 2, 2, 6, [None] * 3),
                  word(3, 3, 1, 7, [None] * 3)]),
]

# Placeholders the packages' XML gets as raw bytes, written past the writers
# (which refuse them or escape them). The .xls format holds Unicode text only
# and gets U+0001 for each; the .ods reader refuses a control character in
# content.xml as XML does (the workbook is not read), so there U+0001 becomes
# the byte 0xFF.
RAW = {"{U+0001}": b"\x01", "{0xFF}": b"\xff", "{D800}": b"\xed\xa0\x80"}
RAW_ODS = dict(RAW, **{"{U+0001}": b"\xff"})
UNFIT = [
    ("sdo", [SDO_TITLES, RECORDS["sdo"][0], [0, "0x2001", 0, 7, "0x6001", 1, 1, "a{U+0001}b"]]),
    ("rpdodef", [RPDO_TITLES, RECORDS["rpdodef"][0], ["0x182", "dev{0xFF}", "00", 5, 6]]),
    ("sdopdo", [SDOPDO_TITLES, RECORDS["sdopdo"][0], ["0x2001", 0, 1, "{D800}"]]),
    ("emcydef", [EMCY_TITLES, RECORDS["emcydef"][0], emcy(4, 1, "{U+0001}")]),
    ("emcyword", [WORD_TITLES, RECORDS["emcyword"][0], word(1, 1, 0, 2, ["x{D800}", None, None])]),
]


def for_xls(sheets):
    """The placeholders as the characters an .xls can hold: U+0001 for all."""
    def cell(v):
        if not isinstance(v, str):
            return v
        for mark in RAW:
            v = v.replace(mark, "\x01")
        return v
    return [(name, [[cell(v) for v in row] for row in rows]) for name, rows in sheets]


def with_raw_bytes(path, raw):
    """The package at path again, the placeholders of its XML parts as raw bytes."""
    fd, temp = tempfile.mkstemp(suffix=".zip")
    os.close(fd)
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(temp, "w") as out:
        for entry in source.infolist():
            data = source.read(entry.filename)
            if entry.filename.endswith(".xml"):
                for mark, value in raw.items():
                    data = data.replace(mark.encode(), value)
            out.writestr(entry, data)
    shutil.copyfile(temp, path)
    os.remove(temp)


def typed(field):
    """A CSV field as a spreadsheet program reads it: whole numbers become
    numbers, empty fields empty cells, everything else text."""
    if field == "":
        return None
    if re.fullmatch(r"0|[1-9][0-9]{0,8}", field):
        return int(field)
    return field


def csv_sheet(name):
    with open(os.path.join(HERE, "title-row", name + ".csv"), newline="") as f:
        # Every line ends with a comma: the last field is no column.
        return [[typed(v) for v in line[:-1]] for line in csv.reader(f)]


def write_all(base, sheets, raw=False):
    write_xls(os.path.join(HERE, base + ".xls"), for_xls(sheets) if raw else sheets)
    for ext, writer in ((".xlsx", write_xlsx), (".ods", write_ods)):
        path = os.path.join(HERE, base + ext)
        writer(path, sheets)
        if raw:
            with_raw_bytes(path, RAW_ODS if ext == ".ods" else RAW)


def main():
    write_all("truth-wrong", [("Notes", [["what"], ["no table here"]]), ("Foglio2", [[1]])])
    write_all("truth-titles", [(name, [titles]) for name, titles in TITLES.items()])
    write_all("truth-untitled", [(name, rows) for name, rows in RECORDS.items()])
    write_all("truth-leftout", LEFT_OUT)
    write_all("truth-unfit", UNFIT, raw=True)
    # 0x180 comes before 0x181 and 0x182 on side A (the sheet's code 10, table
    # B); side B's 0x201 stays, given as a number.
    write_all("truth-newpdo", [("rpdodef", [RPDO_TITLES, ["0x181", 5, "10", 1, 2],
                                            ["0x180", 4, "10", 1, 2], ["0x182", 6, "10", 1, 2],
                                            [513, 7, "00", 1, 2]])])
    write_all("truth-roundtrip", [(n, csv_sheet(n)) for n in ("sdopdo", "emcydef", "emcyword")])


if __name__ == "__main__":
    main()
