/*
 * Reads the resume policy from the configuration, decides the fate of all interrupted runs
 * together, and builds the texts the operator sees. decide first calls the obstacle check once per
 * run, in order. It then asks the question at most once, and only over the runs that nothing
 * blocks.
 */
#include "session/RunResume.h"

#include "datafile/DataFileName.h"
#include "util/DateTime.h"
#include "util/IniFile.h"

namespace {

const QString kResumeSection = QStringLiteral("Resume");
const QString kRunsKey = QStringLiteral("Runs");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString timeText(double days) {
    return DateTime::toQDateTime(days).toString(kTimeFormat);
}

} // namespace

namespace RunResume {

Policy policyFromConfig(const IniFile& config) {
    const QString value = config.readString(kResumeSection, kRunsKey, QString()).trimmed();
    // The value is trimmed and compared without case, so " never " gives Never; an empty, missing
    // or unknown value gives Always.
    if (value.compare("Ask", Qt::CaseInsensitive) == 0)
        return Policy::Ask;
    if (value.compare("Never", Qt::CaseInsensitive) == 0)
        return Policy::Never;
    return Policy::Always;
}

std::vector<Outcome> decide(Policy policy, const std::vector<Interrupted>& runs,
                            const ObstacleCheck& obstacle, const Question& ask) {
    std::vector<Outcome> outcomes;
    std::vector<Interrupted> resumable;
    for (const Interrupted& run : runs) {
        Outcome outcome{run.tester, run.record};
        outcome.reason = obstacle(run.record);
        if (outcome.reason.isEmpty())
            resumable.push_back(run);
        outcomes.push_back(outcome);
    }
    bool resume = policy == Policy::Always;
    // With Ask and every run blocked, nothing is asked; resume stays false, but no outcome is left
    // for it to change.
    if (policy == Policy::Ask && !resumable.empty())
        resume = ask(questionText(resumable));
    const QString declined = policy == Policy::Never ? QStringLiteral("[Resume] Runs=Never in Config.ini")
                                                     : QStringLiteral("not resumed at the operator's choice");
    // Blocked runs keep their reason and keepRecord true. Example: Ask, three runs, one port
    // without a device, and the answer No: that run keeps its reason and record, and the other two
    // get the operator's-choice reason and keepRecord false.
    for (Outcome& outcome : outcomes) {
        if (!outcome.reason.isEmpty())
            continue;
        outcome.resume = resume;
        if (!resume) {
            outcome.reason = declined;
            outcome.keepRecord = false;
        }
    }
    return outcomes;
}

QString questionText(const std::vector<Interrupted>& runs) {
    // Each line gives the tester, the file's display form and when the run last recorded, as local
    // time without milliseconds.
    QString text = runs.size() == 1 ? QStringLiteral("A run ended without Stop:\n")
                                    : QStringLiteral("These runs ended without Stop:\n");
    for (const Interrupted& run : runs)
        text += QString("\n%1: %2, nothing recorded since %3")
                    .arg(run.tester, DataFileName::displayForm(run.record.dataFile),
                         timeText(run.record.recordedUntil()));
    text += runs.size() == 1 ? QStringLiteral("\n\nResume it?") : QStringLiteral("\n\nResume them?");
    return text;
}

QString gapText(double from, double to) {
    return QString("from %1 to %2").arg(timeText(from), timeText(to));
}

QString notResumedText(const QString& tester, const QString& reason) {
    return QString("%1: the run that ended without Stop was not resumed: %2").arg(tester, reason);
}

} // namespace RunResume
