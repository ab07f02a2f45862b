#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>

// The cell formats of a workbook package (xl/styles.xml), extended with the report's date-time
// format where a date-time lands in a cell that has none of its own.
class XlsxStyles {
public:
    static constexpr const char* kDateTimeFormat = "mm/dd/yyyy hh:mm";

    explicit XlsxStyles(const std::string& bytes); // empty when the package has no styles part
    // The cell format to use for a date-time in a cell of format `xf`: `xf` itself when its
    // number format is anything but General, else a copy of it with the date-time format.
    int dateTimeStyle(int xf);
    bool changed() const { return m_changed; }
    std::string save() const;

private:
    int dateTimeFormatId();

    pugi::xml_document m_document;
    std::map<int, int> m_dateStyles;
    int m_formatId = -1;
    bool m_changed = false;
};
