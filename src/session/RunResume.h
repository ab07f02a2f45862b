#pragma once

#include "session/RunRecord.h"

#include <QString>
#include <functional>
#include <vector>

class IniFile;

// What becomes of the runs that an earlier start of the program left without Stop: which go on
// recording, which stay stopped and why. Decided once at start for every tester at a time, so that
// Ask asks one question.
namespace RunResume {

// [Resume] Runs= in Config.ini.
enum class Policy { Always, Ask, Never };
// Always unless the setting says Ask or Never (in any case).
Policy policyFromConfig(const IniFile& config);

// A run found at start, with the tester's name as the operator knows it ("Test Unit 1", "COM7").
struct Interrupted {
    QString tester;
    RunRecord record;
};

struct Outcome {
    QString tester;
    RunRecord record;
    bool resume = false;
    // Why the run stays stopped, naming the cause; empty when it resumes.
    QString reason;
    // A run that could not go on for a cause that may pass (a port unplugged, a file moved away)
    // is tried again at the next start; one the operator chose not to resume is forgotten.
    bool keepRecord = true;
};

// What keeps a run from going on now (the file gone, the port without a device), as a sentence;
// empty when nothing does. Given the record, it looks at the machine.
using ObstacleCheck = std::function<QString(const RunRecord&)>;
// Asks the operator one yes/no question; true for Yes.
using Question = std::function<bool(const QString& text)>;

// Runs that cannot go on are left stopped with their cause, whatever the policy; of the others,
// Always resumes all, Never none, and Ask asks once, listing them.
std::vector<Outcome> decide(Policy policy, const std::vector<Interrupted>& runs,
                            const ObstacleCheck& obstacle, const Question& ask);

// The question Ask shows.
QString questionText(const std::vector<Interrupted>& runs);
// "from 2026-12-14 03:12:07 to 2026-12-14 06:40:55": when nothing of the run was recorded.
QString gapText(double from, double to);
// The status bar's line for a tester that stays stopped.
QString notResumedText(const QString& tester, const QString& reason);

} // namespace RunResume
