#pragma once

#include "session/TesterSession.h"

#include <QObject>
#include <QString>
#include <optional>

class QTimer;
struct ReadingBatch;

// What a page following a file that another program records into shows of that recording, as a
// recording page shows it of its own run: the newest reading on the displays, the time since the
// run began, and the alarms of a lamp that fails and of an instrument that falls silent. Only the
// page's alarms are raised; the recorder is the one that sends the notifications.
//
// The instrument counts as silent when no new reading came for more than Silence seconds while a
// run holds the file; a file nobody records into, or a server that cannot be reached, says nothing
// of the instrument.
class FollowedRecording : public QObject {
    Q_OBJECT
public:
    // As often as a recording page looks at its own alarms.
    static constexpr int kCheckMs = 250;

    explicit FollowedRecording(TesterSession& session, QObject* parent = nullptr);

    // A batch of the file's readings, in the order they were stored. Before begin() it belongs to
    // the first read of the file: the lamps' states it carries were reached before anyone
    // watched, and raise nothing.
    void take(const ReadingBatch& batch);
    // Every recorded reading has been read; what comes from now on is new.
    void begin();
    // Following lost or found the file's server.
    void setReachable(bool reachable);
    // Whether a run holds the file, as following found it.
    void setRecording(bool recording);
    // The page no longer follows the file: the alarms it raised go with it.
    void end();

    // The displays' form of a value read from a file: as the instrument's value would show.
    static QString displayText(double value);

signals:
    // The newest reading read, for the displays.
    void newestChanged(const ShownReading& reading);
    // The time from the run's first reading to the newest, as the chart's foot shows it.
    void elapsedChanged(const QString& text);

private:
    void checkSilence();

    TesterSession& m_session;
    QTimer* m_checkTimer;
    bool m_following = false;
    bool m_reachable = true;
    bool m_recording = false;
    quint64 m_lastNewTicks = 0;
    std::optional<ShownReading> m_newest;
    QString m_elapsed;
};
