#include "life/LifeTableText.h"

#include "life/LampStateText.h"
#include "util/DateTime.h"

#include <QDir>
#include <QFileInfo>

namespace LifeTableText {

namespace {

const QString kFailureTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Ten significant digits: a second over a century of hours, and no binary noise in the cell.
QString number(double value) {
    return QString::number(value, 'g', 10);
}

// A text cell that a spreadsheet would take for a formula keeps its text: a serial number typed
// as "=1+2" or "@SUM(...)" must not be run when the file is opened.
QString textCell(const QString& text) {
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        return "'" + text;
    return text;
}

int failureCount(const std::vector<FileLamp>& lamps) {
    int failures = 0;
    for (const FileLamp& lamp : lamps)
        failures += lamp.life.state == LampState::Failed ? 1 : 0;
    return failures;
}

QString lineOf(const QStringList& cells, QChar separator, QString (*cellText)(const QString&)) {
    QStringList texts;
    for (const QString& cell : cells)
        texts.append(cellText(cell));
    return texts.join(separator);
}

QString tabCell(const QString& cell) {
    QString text = cell;
    for (QChar& character : text)
        if (character == '\t' || character == '\n' || character == '\r')
            character = ' ';
    return text;
}

QString csvCell(const QString& cell) {
    if (!cell.contains(',') && !cell.contains('"') && !cell.contains('\n') && !cell.contains('\r'))
        return cell;
    return '"' + QString(cell).replace('"', QStringLiteral("\"\"")) + '"';
}

QString failureTimeText(const FileLamp& lamp) {
    return lamp.life.failedAt ? DateTime::formatTime(*lamp.life.failedAt, kFailureTimeFormat) : QString();
}

} // namespace

QStringList lampHeader() {
    return {"File", "Channel", "SN", "State", "Burn hours", "Failure time"};
}

QStringList shownHeader() {
    QStringList header = lampHeader();
    header[4] = "Burn time";
    return header;
}

QStringList shownRow(const FileLamp& lamp) {
    return {lamp.file,
            QString::number(lamp.channel),
            lamp.serialNumber,
            LampStateText::stateWord(lamp.life.state),
            LampStateText::durationText(lamp.life.burnSeconds),
            failureTimeText(lamp)};
}

QStringList lampRow(const FileLamp& lamp) {
    const QString failedAt = failureTimeText(lamp);
    return {textCell(lamp.file),
            QString::number(lamp.channel),
            textCell(lamp.serialNumber),
            LampStateText::stateWord(lamp.life.state),
            number(lamp.life.burnSeconds / 3600.0),
            failedAt};
}

QString noFitText(const std::vector<FileLamp>& lamps) {
    if (failureCount(lamps) < 2)
        return QStringLiteral("no fit: fewer than two failures");
    return QStringLiteral("no fit: the failures all lie at the longest burn time");
}

QList<QStringList> fitRows(const std::optional<WeibullEstimate>& fit, const std::vector<FileLamp>& lamps) {
    if (!fit) {
        double burnSeconds = 0;
        for (const FileLamp& lamp : lamps)
            burnSeconds += lamp.life.burnSeconds;
        return {{"Weibull fit", noFitText(lamps)}, {"Burn hours", number(burnSeconds / 3600.0)}};
    }
    return {{"Weibull fit", "Value", "Lower 90 %", "Upper 90 %"},
            {"Failures", QString::number(fit->failures)},
            {"Suspensions", QString::number(fit->suspensions)},
            {"Shape", number(fit->shape)},
            {"Scale hours", number(fit->scale)},
            {"B10 hours", number(fit->b10), number(fit->b10Bounds.first), number(fit->b10Bounds.second)},
            {"B50 hours", number(fit->b50), number(fit->b50Bounds.first), number(fit->b50Bounds.second)}};
}

QList<QStringList> tableRows(const std::vector<FileLamp>& lamps) {
    QList<QStringList> rows{lampHeader()};
    for (const FileLamp& lamp : lamps)
        rows.append(lampRow(lamp));
    return rows;
}

QString fitCsvPath(const QString& tablePath) {
    const QFileInfo table(tablePath);
    return table.dir().filePath(table.completeBaseName() + "-fit.csv");
}

QList<QStringList> allRows(const std::vector<FileLamp>& lamps, const std::optional<WeibullEstimate>& fit) {
    QList<QStringList> rows = tableRows(lamps);
    rows.append(QStringList());
    rows.append(fitRows(fit, lamps));
    return rows;
}

QString tabSeparated(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows)
        text += lineOf(row, '\t', tabCell) + '\n';
    return text;
}

QString commaSeparated(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows)
        text += lineOf(row, ',', csvCell) + "\r\n";
    return text;
}

} // namespace LifeTableText
