#pragma once

#include "life/LampLifeTracker.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TesterSession;
struct RecorderStatus;

// What one lamp of a tester shows to tools that watch the test from elsewhere.
struct LampStatus {
    QString serialNumber;
    LampState state = LampState::NotFitted;
    // In the last reading recorded; none before the first, or when the lamp gave no value.
    std::optional<double> lastValue;
    double burnHours = 0;
};

// A tester's state at one moment, for tools that watch the test from elsewhere (the status
// endpoint). Taken from the session and its recorder without touching the data file or the port,
// so taking one costs next to nothing however often it is asked for.
struct TesterStatus {
    static constexpr int kLamps = LampLifeTracker::kLamps;

    int tester = 0; // counts from 1
    QString port;   // "COM3"; empty when none is chosen
    QString file;   // the data file as the operator reads its name (never a credential); empty without
    bool running = false;
    // Readings the runs' recorder took (into the readings table, or into the journal on its way
    // to the file) and readings that were lost: the recorder could not take them, or the file
    // refused their values.
    long readingsRecorded = 0;
    long readingsNotRecorded = 0;
    // Lines the port has taken in that wait for the reading path.
    qint64 linesWaiting = 0;
    // Readings in the journal that have not reached the data file yet; 0 without a journal.
    long journalWaiting = 0;
    // Since the last line came from the instrument; none before the first.
    std::optional<double> secondsSinceLastLine;
    QStringList alarms;
    std::array<LampStatus, kLamps> lamps{};

    // journal: the status of the journal the run records through, or null when it records into
    // the file's readings table.
    static TesterStatus of(int tester, const TesterSession& session, const RecorderStatus* journal);
};
