/*
 * Fills a report template in phases. It opens the package, finds the workbook part through the
 * root relationships, loads every worksheet and the shared strings, and lets each sheet scan its
 * tags. Data sets are then bound and rows laid out before the output file is opened. The resulting
 * ReferenceMover drives every later rewrite: sheets are filled, and defined names, chart formulas,
 * drawing anchors and table ranges follow the moved rows, while the calculation chain is dropped.
 * Rewritten parts collect in Package::replaced and removed ones in dropped. Last, the output zip
 * is written in the template's entry order, streaming sheets with generated rows, writing
 * replacements and copying all other entries unchanged.
 */
#include "report/XlsxReport.h"

#include "formats/CellAddress.h"
#include "formats/XlsxXml.h"
#include "formats/ZipPackage.h"
#include "report/XlsxSheet.h"
#include "report/XlsxStyles.h"
#include "util/KandeloError.h"

#include <map>
#include <memory>
#include <set>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The package as the report needs it: the workbook part, its relationships and sheets.
struct Package {
    // Held by reference: the Package must not outlive the reader it was built on.
    const ZipReader& zip;
    // Kept when the root relationships have no officeDocument entry or no root relationships part
    // exists.
    std::string workbookPart = "xl/workbook.xml";
    XlsxXml::Relationships workbookRelations;
    std::vector<std::unique_ptr<XlsxSheet>> sheets;
    std::vector<std::string> sharedStrings;
    // A part named here is written with these bytes instead of the template's.
    std::map<std::string, std::string> replaced; // part -> new bytes
    // Parts named here are left out of the output.
    std::set<std::string> dropped;

    explicit Package(const ZipReader& reader) : zip(reader) {
        if (zip.contains("_rels/.rels"))
            for (const auto& [id, relation] : XlsxXml::parseRelationships(zip.read("_rels/.rels"), ""))
                if (relation.type == "officeDocument")
                    workbookPart = relation.target;
        // The throw comes before any output exists, so a bad template leaves no file.
        if (!zip.contains(workbookPart))
            throw KandeloError(
                QStringLiteral("The template is no workbook: it has no part %1").arg(q(workbookPart)));
        std::string relationsPart = XlsxXml::relationshipsPartOf(workbookPart);
        if (zip.contains(relationsPart))
            workbookRelations = XlsxXml::parseRelationships(zip.read(relationsPart), workbookPart);
    }

    // Returns the target of a relationship of this type whose part exists in the zip, or an empty
    // string when there is none. The empty result is how callers detect absence.
    std::string partOfType(const std::string& type) const {
        for (const auto& [id, relation] : workbookRelations)
            if (relation.type == type && zip.contains(relation.target))
                return relation.target;
        return {};
    }

    XlsxXml::Relationships relationsOf(const std::string& part) const {
        std::string relationsPart = XlsxXml::relationshipsPartOf(part);
        return zip.contains(relationsPart) ? XlsxXml::parseRelationships(zip.read(relationsPart), part)
                                           : XlsxXml::Relationships{};
    }
};

// Yields one entry per child of the shared strings root, so a cell's "s" index picks its text.
// Rich-text runs are joined and phonetic runs (rPh) are skipped. The result is empty when the
// workbook has no shared strings part.
std::vector<std::string> readSharedStrings(const Package& package) {
    std::vector<std::string> strings;
    std::string part = package.partOfType("sharedStrings");
    if (part.empty())
        return strings;
    pugi::xml_document document;
    XlsxXml::parse(document, package.zip.read(part), part);
    for (auto item : document.document_element().children()) {
        std::string text;
        for (auto node : item.select_nodes(".//*[local-name()='t']"))
            if (XlsxXml::localName(node.node().parent()) != "rPh")
                text += node.node().text().get();
        strings.push_back(std::move(text));
    }
    return strings;
}

// The relationship id is taken from any attribute whose name ends in ":id", whatever its prefix.
// Only worksheet relations become XlsxSheet objects, so package.sheets may hold fewer entries than
// the workbook lists.
void loadSheets(Package& package, pugi::xml_document& workbook) {
    XlsxXml::parse(workbook, package.zip.read(package.workbookPart), package.workbookPart);
    for (auto sheet : XlsxXml::child(workbook.document_element(), "sheets").children()) {
        std::string id;
        for (auto attribute : sheet.attributes())
            if (std::string_view(attribute.name()).ends_with(":id"))
                id = attribute.value();
        auto relation = package.workbookRelations.find(id);
        if (relation == package.workbookRelations.end() || relation->second.type != "worksheet")
            continue; // chart sheets and the like hold no cells to fill
        package.sheets.push_back(std::make_unique<XlsxSheet>(sheet.attribute("name").value(),
                                                             relation->second.target,
                                                             package.zip.read(relation->second.target)));
    }
}

// A snapshot of what scan found. It is only meaningful after every sheet has been scanned.
std::vector<ScannedSheet> scannedSheets(const Package& package) {
    std::vector<ScannedSheet> sheets;
    for (const auto& sheet : package.sheets)
        sheets.push_back({sheet->name(), sheet->blocks(), sheet->lastRow(), sheet->tags()});
    return sheets;
}

// Defined names follow their rows, and the application is told to recalculate everything.
std::string rewriteWorkbook(pugi::xml_document& workbook, const ReferenceMover& mover) {
    // sheetNames follows workbook order, which is what localSheetId indexes. With sheets Data and
    // Report, localSheetId 1 resolves to "Report". A missing or out-of-range id leaves the name
    // global ("").
    auto root = workbook.document_element();
    std::vector<std::string> sheetNames;
    for (auto sheet : XlsxXml::child(root, "sheets").children())
        sheetNames.push_back(sheet.attribute("name").value());
    auto names = XlsxXml::child(root, "definedNames");
    for (auto name : names.children()) {
        auto local = name.attribute("localSheetId");
        std::string own = local && local.as_uint() < sheetNames.size() ? sheetNames[local.as_uint()] : "";
        name.text().set(mover.asRange(name.text().get(), own).c_str());
    }
    auto calculation = XlsxXml::child(root, "calcPr");
    // When calcPr is missing, it is inserted after definedNames or, failing that, after sheets.
    if (!calculation) {
        auto after = names ? names : XlsxXml::child(root, "sheets");
        calculation = root.insert_child_after("calcPr", after);
    }
    // Removing the attribute before appending it leaves exactly one fullCalcOnLoad, whatever the
    // template had.
    calculation.remove_attribute("fullCalcOnLoad");
    calculation.append_attribute("fullCalcOnLoad") = 1;
    return XlsxXml::serialize(workbook);
}

// Chart series follow the filled rows; their cached points would be stale, so they go.
void rewriteCharts(Package& package, const ReferenceMover& mover) {
    // Only entries named xl/charts/chart*.xml are treated as charts.
    for (const auto& name : package.zip.entryNames()) {
        if (!name.starts_with("xl/charts/chart") || !name.ends_with(".xml"))
            continue;
        pugi::xml_document chart;
        XlsxXml::parse(chart, package.zip.read(name), name);
        bool changed = false;
        for (auto found : chart.select_nodes("//*[local-name()='f']")) {
            auto node = found.node();
            std::string text = node.text().get();
            std::string moved = mover.asRange(text, "");
            if (moved != text) {
                node.text().set(moved.c_str());
                changed = true;
            }
        }
        // Charts whose formulas stayed the same are left as they are, caches included.
        if (!changed)
            continue;
        for (auto found : chart.select_nodes("//*[local-name()='numCache' or local-name()='strCache' or "
                                             "local-name()='multiLvlStrCache']"))
            found.node().parent().remove_child(found.node());
        package.replaced[name] = XlsxXml::serialize(chart);
    }
}

// Drawings (chart frames, pictures) below a block move down with the rows; tables follow too.
void rewriteSheetParts(Package& package, const ReferenceMover& mover) {
    for (const auto& sheet : package.sheets) {
        // Sheets the mover has no layout for keep their drawings and tables as they are.
        const RowLayout* layout = mover.layout(sheet->name());
        if (!layout)
            continue;
        for (const auto& [id, relation] : package.relationsOf(sheet->part())) {
            if (!package.zip.contains(relation.target))
                continue;
            pugi::xml_document part;
            if (relation.type == "drawing") {
                XlsxXml::parse(part, package.zip.read(relation.target), relation.target);
                for (auto found : part.select_nodes(
                         "//*[local-name()='from' or local-name()='to']/*[local-name()='row']")) {
                    auto row = found.node();
                    // Anchor rows are zero-based while the layout counts sheet rows from 1, hence
                    // the +1 and -1. For example, anchor row 9 (sheet row 10) laid out at 25
                    // becomes 24.
                    row.text().set(static_cast<long long>(layout->startRow(row.text().as_llong() + 1) - 1));
                }
            } else if (relation.type == "table") {
                XlsxXml::parse(part, package.zip.read(relation.target), relation.target);
                // Every ref attribute in the table part moves as a range on this sheet.
                for (auto found : part.select_nodes("//@ref"))
                    found.attribute() = mover.asRange(found.attribute().value(), sheet->name()).c_str();
            } else {
                // Other related parts are copied unchanged.
                continue;
            }
            package.replaced[relation.target] = XlsxXml::serialize(part);
        }
    }
}

// The calculation chain lists formula cells by address; it is dropped with its references.
void dropCalculationChain(Package& package) {
    // The chain is removed in three places: the part itself, its relationship in the workbook's
    // relationships and its content-type override.
    std::string chain = package.partOfType("calcChain");
    if (chain.empty())
        return;
    package.dropped.insert(chain);
    // This part exists here because partOfType found the chain through the parsed workbook
    // relationships.
    std::string relationsPart = XlsxXml::relationshipsPartOf(package.workbookPart);
    pugi::xml_document relations;
    XlsxXml::parse(relations, package.zip.read(relationsPart), relationsPart);
    for (auto found : relations.select_nodes("//*[local-name()='Relationship']"))
        if (std::string_view(found.node().attribute("Type").value()).ends_with("/calcChain"))
            found.node().parent().remove_child(found.node());
    package.replaced[relationsPart] = XlsxXml::serialize(relations);
    pugi::xml_document types;
    XlsxXml::parse(types, package.zip.read("[Content_Types].xml"), "[Content_Types].xml");
    // Content-type part names carry a leading slash, hence "/" + chain.
    for (auto found : types.select_nodes("//*[local-name()='Override']"))
        if (std::string_view(found.node().attribute("PartName").value()) == "/" + chain)
            found.node().parent().remove_child(found.node());
    package.replaced["[Content_Types].xml"] = XlsxXml::serialize(types);
}

} // namespace

namespace XlsxReport {

void fill(const QString& templatePath, const QString& outputPath, ReportDataSource& source,
          const ReportValues& given) {
    // The given values are copied, so the caller's set stays untouched.
    ReportValues values = given; // grows by the values the source works out for the tags
    ZipReader zip(templatePath);
    Package package(zip);
    pugi::xml_document workbook;
    loadSheets(package, workbook);
    package.sharedStrings = readSharedStrings(package);
    // Every sheet must be scanned before scannedSheets, binding and layout read its blocks and
    // tags.
    for (auto& sheet : package.sheets)
        sheet->scan(package.sharedStrings);

    std::vector<ScannedSheet> scanned = scannedSheets(package);
    DataSetBindings bindings = bindDataSets(scanned, source, values);
    // The layout is bounded by the sheet's maximum row count.
    ReferenceMover mover = layOut(scanned, bindings, CellAddress::kMaxRows);

    std::string stylesPart = package.partOfType("styles");
    XlsxStyles styles(stylesPart.empty() ? std::string() : zip.read(stylesPart));
    SheetFillContext context{
        values, [&](const std::string& name) -> DataSetBinding& { return bindings.at(bindingKey(name)); },
        styles, mover};
    for (auto& sheet : package.sheets) {
        // Streamed sheets are not put into replaced: the writing loop below serves them from their
        // stream.
        sheet->fill(context);
        if (sheet->changed() && !sheet->streamed())
            package.replaced[sheet->part()] = sheet->bytes();
    }
    package.replaced[package.workbookPart] = rewriteWorkbook(workbook, mover);
    rewriteCharts(package, mover);
    rewriteSheetParts(package, mover);
    dropCalculationChain(package);
    // Styles are saved only when filling added a format. A template without a styles part then
    // throws, still before output exists.
    if (styles.changed()) {
        if (stylesPart.empty())
            throw KandeloError(QStringLiteral("The template has no cell formats (xl/styles.xml)"));
        package.replaced[stylesPart] = styles.save();
    }

    // The output is first opened here, after every check and rewrite has succeeded.
    ZipWriter writer(outputPath);
    for (const auto& name : zip.entryNames()) {
        if (package.dropped.contains(name))
            continue;
        // A streamed sheet is recognised first, so its entry always comes from the stream.
        auto sheet = std::find_if(package.sheets.begin(), package.sheets.end(),
                                  [&](const auto& s) { return s->part() == name && s->streamed(); });
        auto replacement = package.replaced.find(name);
        if (sheet != package.sheets.end())
            writer.addStream(name, (*sheet)->stream());
        else if (replacement != package.replaced.end())
            writer.add(name, std::move(replacement->second));
        else
            writer.copy(zip, name);
    }
    // Closing the writer finishes the package, pulling each added stream to its end.
    writer.close();
}

} // namespace XlsxReport
