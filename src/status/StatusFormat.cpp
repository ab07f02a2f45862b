/*
 * Renders a list of TesterStatus values as Prometheus exposition text or as compact JSON. For the
 * text, MetricText accumulates each family's HELP and TYPE header followed by its samples, and
 * remembers the family name so each sample line starts with it. The tester and lamp figure tables
 * describe each family by a function that pulls an optional number from a status. The JSON side
 * builds one object per tester with a nested lamp array and turns an empty optional into null.
 */
#include "status/StatusFormat.h"

#include "life/LampStateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace StatusFormat {

namespace {

using Labels = std::vector<std::pair<const char*, QString>>;

// Doubles hold every whole number up to this exactly.
const double kLargestExactWhole = 9007199254740992.0;

// Builds a label set such as {tester="2",lamp="5"}, in the given order. Only the values are
// escaped; the names are written as given.
QString labelText(const Labels& labels) {
    QStringList parts;
    for (const auto& [name, value] : labels)
        parts << QString("%1=\"%2\"").arg(name, escapeLabelValue(value));
    return "{" + parts.join(',') + "}";
}

// Writes metric families: a family's HELP and TYPE lines, then its samples.
class MetricText {
public:
    void family(const char* name, const char* type, const char* help) {
        // Samples written after this call carry this name, so each family must be opened before
        // its samples.
        m_name = name;
        m_text += QString("# HELP %1 %2\n# TYPE %1 %3\n").arg(name, help, type);
    }
    void sample(const Labels& labels, std::optional<double> value) {
        // An empty optional writes no line at all, so a family can end up with only its HELP and
        // TYPE lines.
        if (value)
            m_text += m_name + labelText(labels) + ' ' + sampleValue(*value) + '\n';
    }
    QByteArray bytes() const { return m_text.toUtf8(); }

private:
    QString m_name;
    QString m_text;
};

Labels testerLabels(const TesterStatus& tester) {
    return {{"tester", QString::number(tester.tester)}};
}

Labels lampLabels(const TesterStatus& tester, int lamp) {
    return {{"tester", QString::number(tester.tester)}, {"lamp", QString::number(lamp)}};
}

// A figure of each tester (Subject TesterStatus) or of each lamp (LampStatus); no value: left out.
template <typename Subject> struct Figure {
    const char* name;
    const char* type;
    const char* help;
    // Reads the figure from one tester or lamp; an empty result leaves that sample out.
    std::function<std::optional<double>(const Subject&)> value;
};
using TesterFigure = Figure<TesterStatus>;
using LampFigure = Figure<LampStatus>;

const std::vector<TesterFigure>& testerFigures() {
    // The function-local static builds the table once, on first use.
    static const std::vector<TesterFigure> figures{
        {"kandelo_run_active", "gauge", "1 while the tester's run records, 0 while it is stopped.",
         [](const TesterStatus& t) { return t.running ? 1.0 : 0.0; }},
        {"kandelo_readings_recorded_total", "counter",
         "Readings of runs that their recorder took (the readings table, or the journal on its way to "
         "the file).",
         [](const TesterStatus& t) { return static_cast<double>(t.readingsRecorded); }},
        {"kandelo_readings_not_recorded_total", "counter",
         "Readings of runs that were lost: the recorder could not take them or the file refused them.",
         [](const TesterStatus& t) { return static_cast<double>(t.readingsNotRecorded); }},
        {"kandelo_lines_waiting", "gauge", "Lines from the serial port that wait for the reading path.",
         [](const TesterStatus& t) { return static_cast<double>(t.linesWaiting); }},
        {"kandelo_journal_waiting", "gauge",
         "Readings in the journal that have not reached the data file yet.",
         [](const TesterStatus& t) { return static_cast<double>(t.journalWaiting); }},
        {"kandelo_seconds_since_last_line", "gauge", "Seconds since the instrument's last line.",
         [](const TesterStatus& t) { return t.secondsSinceLastLine; }},
    };
    return figures;
}

const std::vector<LampFigure>& lampFigures() {
    static const std::vector<LampFigure> figures{
        {"kandelo_lamp_value", "gauge", "The lamp's value in the last reading recorded.",
         [](const LampStatus& l) { return l.lastValue; }},
        {"kandelo_lamp_burn_hours", "gauge", "Hours the lamp has burned in the recorded readings.",
         [](const LampStatus& l) { return std::optional<double>(l.burnHours); }},
        {"kandelo_lamp_failed", "gauge", "1 once the lamp has failed, else 0.",
         [](const LampStatus& l) { return l.state == LampState::Failed ? 1.0 : 0.0; }},
    };
    return figures;
}

// An empty optional becomes JSON null rather than being left out, so the key is still present.
QJsonValue jsonNumber(std::optional<double> value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonObject lampJson(int lamp, const LampStatus& status) {
    QJsonObject object;
    object["lamp"] = lamp;
    object["sn"] = status.serialNumber;
    // The same state word is a label of kandelo_lamp_info; failed repeats whether that state is
    // Failed.
    object["state"] = LampStateText::stateWord(status.state);
    object["last_value"] = jsonNumber(status.lastValue);
    object["burn_hours"] = status.burnHours;
    object["failed"] = status.state == LampState::Failed;
    return object;
}

QJsonObject testerJson(const TesterStatus& tester) {
    QJsonObject object;
    object["tester"] = tester.tester;
    object["port"] = tester.port;
    object["file"] = tester.file;
    object["run_active"] = tester.running;
    object["readings_recorded"] = static_cast<qint64>(tester.readingsRecorded);
    object["readings_not_recorded"] = static_cast<qint64>(tester.readingsNotRecorded);
    object["lines_waiting"] = tester.linesWaiting;
    object["journal_waiting"] = static_cast<qint64>(tester.journalWaiting);
    object["seconds_since_last_line"] = jsonNumber(tester.secondsSinceLastLine);
    object["alarms"] = QJsonArray::fromStringList(tester.alarms);
    QJsonArray lamps;
    // Lamps are numbered from 1, while the array index starts at 0.
    for (int lamp = 1; lamp <= TesterStatus::kLamps; ++lamp)
        lamps.append(lampJson(lamp, tester.lamps[lamp - 1]));
    object["lamps"] = lamps;
    return object;
}

} // namespace

QString escapeLabelValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    // Each backslash is doubled, a double quote gains a leading backslash and a line feed becomes
    // backslash-n. Every other character passes through unchanged.
    for (const QChar c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

QString sampleValue(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // Whole values up to 2^53 in size print as integers: 3.0 gives "3" and 1e15 gives
    // "1000000000000000". Larger or fractional values fall through.
    if (value == std::trunc(value) && std::abs(value) <= kLargestExactWhole)
        return QString::number(static_cast<qint64>(value));
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.1
    // prints as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray prometheusText(const std::vector<TesterStatus>& testers) {
    MetricText text;
    // The info family carries port and file as labels with a constant value of 1, one sample per
    // tester in the order given.
    text.family("kandelo_tester_info", "gauge", "The tester's serial port and data file; always 1.");
    for (const TesterStatus& tester : testers)
        text.sample(
            {{"tester", QString::number(tester.tester)}, {"port", tester.port}, {"file", tester.file}}, 1.0);
    // Families are written one at a time across all testers, so each family's samples follow its
    // own header.
    for (const TesterFigure& figure : testerFigures()) {
        text.family(figure.name, figure.type, figure.help);
        for (const TesterStatus& tester : testers)
            text.sample(testerLabels(tester), figure.value(tester));
    }
    // Each lamp figure gets kLamps samples per tester, labelled with tester and lamp.
    for (const LampFigure& figure : lampFigures()) {
        text.family(figure.name, figure.type, figure.help);
        for (const TesterStatus& tester : testers)
            for (int lamp = 1; lamp <= TesterStatus::kLamps; ++lamp)
                text.sample(lampLabels(tester, lamp), figure.value(tester.lamps[lamp - 1]));
    }
    text.family("kandelo_lamp_info", "gauge", "The lamp's serial number and state; always 1.");
    for (const TesterStatus& tester : testers)
        for (int lamp = 1; lamp <= TesterStatus::kLamps; ++lamp) {
            const LampStatus& status = tester.lamps[lamp - 1];
            Labels labels = lampLabels(tester, lamp);
            // sn and state follow tester and lamp in the label set, in that order.
            labels.emplace_back("sn", status.serialNumber);
            labels.emplace_back("state", LampStateText::stateWord(status.state));
            text.sample(labels, 1.0);
        }
    return text.bytes();
}

QByteArray json(const std::vector<TesterStatus>& testers) {
    QJsonArray array;
    for (const TesterStatus& tester : testers)
        array.append(testerJson(tester));
    // Compact output has no line breaks or indentation; an empty tester list gives {"testers":[]}.
    return QJsonDocument(QJsonObject{{"testers", array}}).toJson(QJsonDocument::Compact);
}

} // namespace StatusFormat
