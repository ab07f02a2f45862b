#include "report/XlsxStyles.h"

#include "formats/XlsxXml.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::vector<pugi::xml_node> elements(const pugi::xml_node& parent, std::string_view local) {
    std::vector<pugi::xml_node> found;
    for (auto node : parent.children())
        if (XlsxXml::localName(node) == local)
            found.push_back(node);
    return found;
}

} // namespace

XlsxStyles::XlsxStyles(const std::string& bytes) {
    if (bytes.empty()) {
        auto root = m_document.append_child("styleSheet");
        root.append_attribute("xmlns") = kMainNamespace;
        return;
    }
    XlsxXml::parse(m_document, bytes, "xl/styles.xml");
}

int XlsxStyles::dateTimeFormatId() {
    if (m_formatId >= 0)
        return m_formatId;
    auto root = m_document.document_element();
    auto formats = XlsxXml::child(root, "numFmts");
    int highest = 163; // ids below 164 are the built-in formats
    for (auto format : elements(formats, "numFmt")) {
        int id = format.attribute("numFmtId").as_int();
        if (std::strcmp(format.attribute("formatCode").value(), kDateTimeFormat) == 0)
            return m_formatId = id;
        highest = std::max(highest, id);
    }
    if (!formats)
        formats = root.prepend_child("numFmts");
    auto format = formats.append_child("numFmt");
    format.append_attribute("numFmtId") = highest + 1;
    format.append_attribute("formatCode") = kDateTimeFormat;
    formats.remove_attribute("count");
    formats.prepend_attribute("count") = static_cast<unsigned>(elements(formats, "numFmt").size());
    m_changed = true;
    return m_formatId = highest + 1;
}

int XlsxStyles::dateTimeStyle(int xf) {
    auto known = m_dateStyles.find(xf);
    if (known != m_dateStyles.end())
        return known->second;
    auto root = m_document.document_element();
    auto cellXfs = XlsxXml::child(root, "cellXfs");
    if (!cellXfs) {
        // A package without cell formats: give it the default one first.
        auto anchor = XlsxXml::child(root, "cellStyleXfs");
        cellXfs = anchor ? root.insert_child_after("cellXfs", anchor) : root.append_child("cellXfs");
        cellXfs.append_child("xf").append_attribute("numFmtId") = 0;
    }
    auto formats = elements(cellXfs, "xf");
    pugi::xml_node original =
        xf >= 0 && xf < static_cast<int>(formats.size()) ? formats[xf] : formats.front();
    int result = xf;
    if (original.attribute("numFmtId").as_int() == 0) {
        int formatId = dateTimeFormatId();
        auto copy = cellXfs.append_copy(original);
        copy.remove_attribute("numFmtId");
        copy.prepend_attribute("numFmtId") = formatId;
        copy.remove_attribute("applyNumberFormat");
        copy.append_attribute("applyNumberFormat") = 1;
        cellXfs.remove_attribute("count");
        cellXfs.prepend_attribute("count") = static_cast<unsigned>(formats.size() + 1);
        result = static_cast<int>(formats.size());
        m_changed = true;
    }
    m_dateStyles[xf] = result;
    return result;
}

std::string XlsxStyles::save() const {
    return XlsxXml::serialize(m_document);
}
