#include "report/xls/XlsReport.h"

#include "formats/CompoundFileReader.h"
#include "formats/CompoundFileWriter.h"
#include "formats/TargetFile.h"
#include "formats/biff/BiffRecordTypes.h"
#include "report/TemplateBinding.h"
#include "report/xls/XlsGlobals.h"
#include "report/xls/XlsSheetParts.h"
#include "report/xls/XlsWorksheet.h"
#include "util/KandeloError.h"

#include <QDir>
#include <algorithm>
#include <map>
#include <memory>
#include <variant>

namespace {

constexpr uint16_t biff8 = 0x0600;
constexpr uint16_t worksheetKind = 0x0010;
const char* const kWorkbookStream = "Workbook";

} // namespace

namespace XlsReport {

void fill(const QString& templatePath, const QString& outputPath, ReportDataSource& source,
          const ReportValues& given) {
    ReportValues values = given; // grows by the values the source works out for the tags
    std::vector<CompoundStream> streams = readCompoundFile(templatePath);
    auto workbook = std::find_if(streams.begin(), streams.end(),
                                 [](const CompoundStream& s) { return s.name == kWorkbookStream; });
    if (workbook == streams.end())
        throw KandeloError(
            QStringLiteral("The template %1 is no Excel 97-2003 workbook (it has no Workbook stream)")
                .arg(QDir::toNativeSeparators(templatePath)));
    std::vector<xls::Substream> substreams = xls::splitSubstreams(xls::parseRecords(workbook->bytes));
    const auto& bof = substreams.front().records.front();
    if (bof.data.size() < 2 || xls::get16(bof.data, 0) != biff8)
        throw KandeloError(QStringLiteral("The template %1 is an Excel workbook older than Excel 97; save it "
                                          "again as Excel 97-2003")
                               .arg(QDir::toNativeSeparators(templatePath)));

    xls::WorkbookGlobals globals(std::move(substreams.front()));
    // Sheets in the order of the stream; each named by the BOUNDSHEET that points at it.
    std::vector<std::unique_ptr<xls::Worksheet>> worksheets;
    std::vector<std::variant<xls::Worksheet*, std::vector<xls::Record>>> order;
    std::vector<uint32_t> templatePositions;
    for (size_t i = 1; i < substreams.size(); ++i) {
        templatePositions.push_back(substreams[i].position);
        auto named = std::find_if(globals.sheets().begin(), globals.sheets().end(), [&](const auto& sheet) {
            return sheet.position == substreams[i].position;
        });
        if (substreams[i].kind == worksheetKind && named != globals.sheets().end()) {
            worksheets.push_back(std::make_unique<xls::Worksheet>(named->name, std::move(substreams[i])));
            order.emplace_back(worksheets.back().get());
        } else {
            order.emplace_back(std::move(substreams[i].records));
        }
    }
    if (order.size() != globals.sheets().size() ||
        !std::all_of(globals.sheets().begin(), globals.sheets().end(), [&](const auto& sheet) {
            return std::find(templatePositions.begin(), templatePositions.end(), sheet.position) !=
                   templatePositions.end();
        }))
        throw KandeloError(
            QStringLiteral("The template %1 is damaged: its sheet list does not match its sheets")
                .arg(QDir::toNativeSeparators(templatePath)));

    std::vector<ScannedSheet> scanned;
    for (auto& sheet : worksheets) {
        sheet->scan(globals.strings());
        scanned.push_back(sheet->scanned());
    }
    DataSetBindings bindings = bindDataSets(scanned, source, values);
    ReferenceMover mover = layOut(scanned, bindings, biff::maxRows);
    TargetFile target(outputPath); // an unwritable place fails before the data is read

    biff::SharedStrings strings;
    for (const auto& string : globals.strings())
        strings.append(string.text, string.formatting);
    xls::SheetFill context{values, bindings, mover, globals, globals.sheetOfXti(), strings};
    for (auto& sheet : worksheets)
        sheet->fill(context);
    for (auto& entry : order)
        if (auto* records = std::get_if<std::vector<xls::Record>>(&entry))
            xls::moveChartSeries(*records, mover, context.sheetOfXti);

    biff::RecordBuffer out;
    std::vector<uint64_t> sheetPositions = globals.write(out, strings, mover);
    std::map<uint32_t, uint64_t> written; // template BOF position -> new one
    for (size_t i = 0; i < order.size(); ++i) {
        written[templatePositions[i]] = out.position();
        if (auto* sheet = std::get_if<xls::Worksheet*>(&order[i])) {
            (*sheet)->write(out);
        } else {
            for (const auto& record : std::get<std::vector<xls::Record>>(order[i]))
                xls::writeRecord(out, record);
        }
    }
    for (size_t i = 0; i < sheetPositions.size(); ++i)
        out.patchU32(sheetPositions[i], uint32_t(written.at(globals.sheets()[i].position)));

    CompoundFileWriter writer(target.temporaryPath());
    for (const auto& stream : streams) {
        writer.openStream(stream.name);
        if (stream.name == kWorkbookStream)
            writer.write(out.bytes().data(), out.bytes().size());
        else
            writer.write(reinterpret_cast<const uint8_t*>(stream.bytes.constData()),
                         size_t(stream.bytes.size()));
    }
    writer.close();
    target.commit();
}

} // namespace XlsReport
