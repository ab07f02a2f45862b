#include "report/CellXml.h"

#include "util/DateTime.h"

#include <charconv>
#include <cmath>

namespace CellXml {

void appendNumber(std::string& out, double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
}

namespace {

void appendText(std::string& out, std::string_view text) {
    out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    appendEscaped(out, text);
    out += "</t></is></c>";
}

void appendNumberAndClose(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "/>"; // a workbook cannot hold it: the cell stays empty
        return;
    }
    out += "><v>";
    appendNumber(out, value);
    out += "</v></c>";
}

} // namespace

void appendValueAndClose(std::string& out, const ReportValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        appendNumberAndClose(out, *number);
    else if (const auto* date = std::get_if<ReportDateTime>(&value))
        appendNumberAndClose(out, date->days);
    else if (const auto* text = std::get_if<QString>(&value))
        appendText(out, text->toStdString());
    else
        out += "/>";
}

std::string textOf(const ReportValue& value) {
    std::string text;
    if (const auto* number = std::get_if<double>(&value)) {
        if (std::isfinite(*number))
            appendNumber(text, *number);
    } else if (const auto* date = std::get_if<ReportDateTime>(&value)) {
        text = DateTime::toQDateTime(date->days).toString(QStringLiteral("MM/dd/yyyy hh:mm")).toStdString();
    } else if (const auto* string = std::get_if<QString>(&value)) {
        text = string->toStdString();
    }
    return text;
}

} // namespace CellXml
