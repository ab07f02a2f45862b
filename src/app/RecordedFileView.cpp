/*
 * Fills a page's chart from a data file that a FileFollower reads on a thread. open resets the
 * view's state, makes the follower and routes each of its signals through a generation check and
 * the prompts' guard, and only then starts it. Batches go to onBatch, which appends readings,
 * moves the time window and limits repaints. When the read is done, the strip is hidden, or else
 * following begins through FollowedRecording. A failed read stops the view and reports the error,
 * and rows changed other than by appending make the whole file be read again. stop raises the
 * generation and ends the follower and the followed recording.
 */
#include "app/RecordedFileView.h"

#include "app/TesterPage.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "session/FileFollower.h"
#include "session/FollowedRecording.h"
#include "session/TesterSession.h"
#include "util/ErrorGuard.h"
#include "util/Prompts.h"
#include "widgets/BandChart.h"
#include "widgets/FileViewStrip.h"
#include "widgets/LedNumber.h"

#include <QLocale>

namespace {
// During the first read the chart is redrawn at most about four times a second, plus the last
// batch.
constexpr int kReadRepaintMs = 250;
} // namespace

// With the page as parent, the view is deleted with the page.
RecordedFileView::RecordedFileView(TesterPage& page, Prompts& prompts)
    : QObject(&page), m_page(page), m_prompts(prompts) {
    // Another file, or none: whatever this view was reading belongs to the file let go.
    connect(page.session().connection(), &DbConnection::beforeDisconnect, this, &RecordedFileView::stop);
    // Errors raised while cancelling are shown through the prompts, not passed to the strip's
    // signal.
    connect(page.fileStrip(), &FileViewStrip::cancelRequested, this,
            [this] { guarded(m_prompts, [&] { cancel(); }); });
}

RecordedFileView::~RecordedFileView() {
    // The page's widgets may be gone already; only the thread needs ending.
    m_follower.reset();
}

void RecordedFileView::open(QThreadPool& pool, const QString& database, const DbCredentials& credentials,
                            bool follow) {
    // stop comes first: it ends any earlier follower and raises the generation, so nothing still
    // queued from it is handled once the state is reset.
    stop();
    m_pool = &pool;
    m_database = database;
    m_credentials = credentials;
    m_readingAgain = false;
    m_page.session().chartReadings().clear();
    m_readDone = false;
    m_follow = follow;
    m_firstBatch = true;
    m_readingsShown = 0;
    m_painted.invalidate();
    // Each lambda below compares this value with m_generation. stop raises it too, so after a stop
    // nothing from this open is handled either.
    const int generation = ++m_generation;
    m_follower =
        std::make_unique<FileFollower>(pool, database, credentials, m_page.session().lifeSettings(), follow);
    FileFollower* follower = m_follower.get();
    // Queued from the reading thread; the generation drops what an earlier open still sends.
    const auto current = [this, generation] { return generation == m_generation; };
    connect(follower, &FileFollower::batchRead, this, [this, current](const ReadingBatch& batch) {
        if (current())
            guarded(m_prompts, [&] { onBatch(batch); });
    });
    connect(follower, &FileFollower::readDone, this, [this, current] {
        if (current())
            guarded(m_prompts, [&] { onReadDone(); });
    });
    connect(follower, &FileFollower::readFailed, this, [this, current](const QString& message) {
        if (current())
            guarded(m_prompts, [&] { onReadFailed(message); });
    });
    connect(follower, &FileFollower::followStateChanged, this,
            [this, current](bool reachable, const QString& problem) {
                if (current())
                    guarded(m_prompts, [&] { onFollowStateChanged(reachable, problem); });
            });
    connect(follower, &FileFollower::rowsNotAppended, this, [this, current] {
        if (current())
            guarded(m_prompts, [&] { readAgain(); });
    });
    // The followed recording is connected before start, so a recordingChanged that the follower
    // emits early is not missed.
    if (follow)
        followRecording(*follower);
    m_page.fileStrip()->showProgress(0, 0);
    TesterSession& session = m_page.session();
    // Until the first batch moves it, the window starts at 0 and spans the session's view span.
    session.setTimeWindow(0, session.viewWindowSpan());
    m_page.chart()->setTimeRange(session.timeStart(), session.timeEnd());
    m_page.chart()->requestRepaint();
    // The follower starts last, once every signal it sends has a receiver.
    follower->start();
}

void RecordedFileView::followRecording(FileFollower& follower) {
    m_followed = std::make_unique<FollowedRecording>(m_page.session());
    FollowedRecording* followed = m_followed.get();
    connect(&follower, &FileFollower::recordingChanged, followed, &FollowedRecording::setRecording);
    connect(followed, &FollowedRecording::newestChanged, this, [this](const ShownReading& reading) {
        // Lamps count from 1 and texts from 0: lamp 1 shows texts[0].
        for (int lamp = 1; lamp <= reading.lamps; ++lamp)
            m_page.led(lamp)->setText(reading.texts[lamp - 1]);
    });
    connect(followed, &FollowedRecording::elapsedChanged, m_page.chart(), &BandChart::setFootText);
}

void RecordedFileView::stop() {
    // The generation is raised even when no follower exists, so stop may be called at any time.
    ++m_generation;
    m_follower.reset();
    // end() is called before the followed recording is destroyed.
    if (m_followed) {
        m_followed->end();
        m_followed.reset();
    }
    m_page.fileStrip()->hideStrip();
}

// Cancel acts only during the first read. Once the read is done and following has begun, it does
// nothing.
void RecordedFileView::cancel() {
    if (!isReading())
        return;
    stop();
    if (!m_readingAgain)
        emit cancelled();
}

void RecordedFileView::readAgain() {
    // open resets m_readingAgain to false, so the flag is set only after open returns.
    open(*m_pool, m_database, m_credentials, m_follow);
    m_readingAgain = true;
}

void RecordedFileView::onBatch(const ReadingBatch& batch) {
    // The next batch may be read while this one is drawn.
    m_follower->batchTaken();
    BandChart* chart = m_page.chart();
    TesterSession& session = m_page.session();
    ChartReadings& readings = session.chartReadings();
    // Every lamp's values are appended with the same batch times.
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        readings.append(lamp, batch.times, batch.values[lamp - 1]);
    m_readingsShown = batch.readingsDone;
    // While following, FollowedRecording takes the batch and shows newest values and alarms;
    // otherwise only its life data go to the session.
    if (m_followed)
        m_followed->take(batch);
    else
        session.takeLife(batch.life);
    // The time axis starts at the earliest reading; it settles as rows out of time order come in.
    if (!m_readDone && session.showsWholeTest()) {
        session.fitWholeTest();
        chart->setTimeRange(session.timeStart(), session.timeEnd());
    } else if (!m_readDone && (m_firstBatch || readings.minX(1) < session.timeStart()) &&
               readings.count(1) > 0) {
        session.setTimeWindow(readings.minX(1), readings.minX(1) + session.viewWindowSpan());
        chart->setTimeRange(session.timeStart(), session.timeEnd());
    }
    m_firstBatch = false;
    // Batches that come after the read are followed rows: they scroll the newest into view and
    // repaint at once, with no progress and no throttle.
    if (m_readDone) {
        keepNewestInView();
        showFollowing();
        chart->requestRepaint();
        return;
    }
    m_page.fileStrip()->showProgress(batch.percent, batch.readingsDone);
    // Each redraw costs more the more the chart holds: during the read a few a second show it
    // filling in, the last batch always.
    if (!m_painted.isValid() || m_painted.elapsed() >= kReadRepaintMs || batch.percent == 100) {
        m_painted.start();
        chart->requestRepaint();
    }
}

void RecordedFileView::onReadDone() {
    // Set before the follow check, so isReading turns false in both cases.
    m_readDone = true;
    if (!m_follow) {
        m_page.fileStrip()->hideStrip();
        return;
    }
    keepNewestInView();
    showFollowing();
    // m_followed exists here, because open called followRecording whenever follow was set.
    m_followed->begin();
}

void RecordedFileView::onReadFailed(const QString& message) {
    // Stopping first means no batch from this read is handled after the error.
    stop();
    // The plain account of a damaged page names no file (the engine's text below it may, in its own
    // terms), and the operator may have several open.
    const QString file = DataFileName::displayForm(m_database);
    // Only the part before the first blank line is searched: "Page damaged\n\nengine text" gives
    // "Page damaged". When the file's name is already in it, the message is shown unchanged;
    // otherwise it is prefixed with the file.
    const QString plainWords = message.section(QStringLiteral("\n\n"), 0, 0);
    m_prompts.errorBox(
        plainWords.contains(file)
            ? message
            : QStringLiteral("The data file %1 could not be read to the end.\n\n%2").arg(file, message));
}

void RecordedFileView::onFollowStateChanged(bool reachable, const QString& problem) {
    m_followed->setReachable(reachable);
    if (reachable)
        showFollowing();
    else
        m_page.fileStrip()->showState(
            QStringLiteral("Viewing: server unreachable, trying again every second (%1)").arg(problem), true);
}

void RecordedFileView::showFollowing() {
    // The count is formatted for the locale, so 12345 shows as "12,345" in an English locale.
    m_page.fileStrip()->showState(QStringLiteral("Viewing: following the recording, %1 readings")
                                      .arg(QLocale().toString(m_readingsShown)),
                                  false);
}

void RecordedFileView::keepNewestInView() {
    TesterSession& session = m_page.session();
    // maxX is read only when lamp 1 has readings, so an empty chart leaves the window as it is.
    if (session.chartReadings().count(1) > 0)
        session.keepInView(session.chartReadings().maxX(1));
}
