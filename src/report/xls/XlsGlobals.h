#pragma once

#include "formats/biff/BiffRecordBuffer.h"
#include "formats/biff/BiffSharedStrings.h"
#include "report/ReferenceMover.h"
#include "report/xls/BiffRecords.h"
#include "report/xls/XlsFormula.h"
#include "report/xls/XlsStrings.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace xls {

// The workbook globals substream of a template: what the sheets need from it (sheet names,
// shared strings, cell formats) and its rewritten form for the filled report.
class WorkbookGlobals {
public:
    explicit WorkbookGlobals(Substream globals);
    WorkbookGlobals(const WorkbookGlobals&) = delete; // holds pointers into its records
    WorkbookGlobals& operator=(const WorkbookGlobals&) = delete;

    struct Sheet {
        std::string name;
        uint32_t position = 0; // of its BOF in the template
    };
    const std::vector<Sheet>& sheets() const { return m_sheets; }
    const std::vector<SstString>& strings() const { return m_strings; }
    SheetOfXti sheetOfXti() const;

    // A cell format like `xf` that shows date-times as "mm/dd/yyyy hh:mm" when `xf` has the
    // General number format; `xf` itself otherwise.
    uint16_t dateTimeXf(uint16_t xf);

    // Writes the globals with the strings, the added formats and the defined names moved; returns
    // the stream positions of the BOUNDSHEET fields that must receive each sheet's BOF position.
    std::vector<uint64_t> write(biff::RecordBuffer& out, const biff::SharedStrings& strings,
                                const ReferenceMover& mover) const;

private:
    void writeName(biff::RecordBuffer& out, const Record& name, const ReferenceMover& mover) const;
    void writeAddedFormats(biff::RecordBuffer& out) const;
    void writeAddedXfs(biff::RecordBuffer& out) const;

    Substream m_globals;
    std::vector<Sheet> m_sheets;
    std::vector<SstString> m_strings;
    std::vector<std::string> m_xtiSheets; // per EXTERNSHEET entry; empty when not one of ours
    std::vector<const Record*> m_xfs;
    std::set<uint16_t> m_generalFormats{0}; // number formats that spell "General"
    std::map<uint16_t, uint16_t> m_dateXfs; // template XF -> added XF
    uint16_t m_dateFormat = 0;              // its number format, 0 until needed
    bool m_dateFormatAdded = false;
};

} // namespace xls
