#include "ReportTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

MemoryDataSet readings(int count, double start) {
    std::vector<ReportColumn> columns{{"SIGNAL_TIME", ReportColumnType::DateTime}};
    for (int k = 1; k <= 5; ++k)
        columns.push_back({QStringLiteral("SIGNAL_%1").arg(k), ReportColumnType::Number});
    std::vector<std::vector<ReportValue>> rows;
    for (int i = 0; i < count; ++i) {
        std::vector<ReportValue> row{ReportDateTime{start + i / 1440.0}};
        for (int k = 1; k <= 5; ++k)
            row.emplace_back(1000.0 * k + i);
        rows.push_back(std::move(row));
    }
    return MemoryDataSet(std::move(columns), std::move(rows));
}

MemoryDataSet lamps(int count) {
    std::vector<std::vector<ReportValue>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QString::number(i), QStringLiteral("SN-%1 ").arg(700 + i)});
    return MemoryDataSet({{"CHANNEL", ReportColumnType::Text}, {"SN", ReportColumnType::Text}},
                         std::move(rows));
}

namespace {

QString runPythonTool(const QString& script, const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    tool.waitForFinished(180000);
    QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 0) << errors.toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

QString runWorkbookTool(const QStringList& arguments) {
    return runPythonTool(QStringLiteral(KANDELO_WORKBOOK_TOOL), arguments);
}

QString runXlsTool(const QStringList& arguments) {
    return runPythonTool(QStringLiteral(KANDELO_XLS_TOOL), arguments);
}

void makeXlsTemplate(const QString& fixture, const QString& path) {
    runXlsTool({QStringLiteral("make"), fixture, path});
}

QJsonObject dumpXlsWorkbook(const QString& path) {
    return QJsonDocument::fromJson(runPythonTool(QStringLiteral(KANDELO_XLS_TOOL),
                                                 {QStringLiteral("dump"), QStringLiteral("--strict"), path})
                                       .toUtf8())
        .object();
}

void makeTemplate(const QString& fixture, const QString& path) {
    runWorkbookTool({QStringLiteral("make"), fixture, path});
}

QJsonObject dumpWorkbook(const QString& path) {
    return QJsonDocument::fromJson(runWorkbookTool({QStringLiteral("dump"), path}).toUtf8()).object();
}

QJsonValue at(const QJsonObject& book, const QStringList& keys) {
    QJsonValue value = book;
    for (const auto& key : keys)
        value = value.toObject().value(key);
    return value;
}

QJsonValue cell(const QJsonObject& book, const QString& sheet, const QString& address, const QString& key) {
    return at(book, {"sheets", sheet, "cells", address, key});
}
