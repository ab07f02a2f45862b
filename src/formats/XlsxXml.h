#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// Small helpers for the XML parts of a workbook package.
namespace XlsxXml {

// Throws a KandeloError naming the part when it is not well-formed XML.
void parse(pugi::xml_document& document, const std::string& bytes, const std::string& partName);
std::string serialize(const pugi::xml_document& document);
// The element name without its namespace prefix.
std::string_view localName(const pugi::xml_node& node);
pugi::xml_node child(const pugi::xml_node& parent, std::string_view local);

// The relationships of a part: id -> target part path inside the package.
struct Relationship {
    std::string type; // the last segment of the type URI: "worksheet", "drawing", "chart"...
    std::string target;
};
using Relationships = std::map<std::string, Relationship>;

std::string relationshipsPartOf(const std::string& part);
Relationships parseRelationships(const std::string& bytes, const std::string& part);
// A relationship target resolved against the folder of the part that names it.
std::string resolve(const std::string& part, const std::string& target);

} // namespace XlsxXml
