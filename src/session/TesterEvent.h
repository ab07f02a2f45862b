#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Something that happened to a tester that people away from the screen may need to hear of: the
// notifications send these, by mail, web hook, command or desktop message.
struct TesterEvent {
    // The names are what receivers see (the "event" field, KANDELO_EVENT), and Config.ini's
    // [Notify] Events= lists them; keep them as they are.
    enum class Kind {
        LampFailed,        // "lamp_failed"
        InstrumentSilent,  // "instrument_silent"
        InstrumentBack,    // "instrument_back"
        RowsNotRecorded,   // "rows_not_recorded"
        ServerUnreachable, // "server_unreachable"
        ServerBack,        // "server_back"
        FallingBehind,     // "falling_behind"
        DiskLow,           // "disk_low"
        RunInterrupted,    // "run_interrupted"
        RunResumed,        // "run_resumed"
        RunStarted,        // "run_started"
        RunStopped         // "run_stopped"
    };

    Kind kind = Kind::RunStarted;
    // 1 to 5 for an event of one lamp; empty for the tester as a whole.
    std::optional<int> lamp;
    // The lamp's serial number; empty without a lamp.
    QString serialNumber;
    // The sentence the operator would read, such as the alarm's text.
    QString text;
    QDateTime time;
    // The lamp's burn hours when the event happened; empty without a lamp.
    std::optional<double> burnHours;
};
