#pragma once

#include "datafile/DbCredentials.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class FileFollower;
class FollowedRecording;
class Prompts;
class QThreadPool;
class TesterPage;
struct ReadingBatch;

// Shows a data file's recorded readings on a page while a thread reads them: the chart fills in
// batch by batch, the lamps' states with it, and the page's strip tells how far the read has come
// and offers Cancel. A file on a server is then followed: readings another program records into it
// are drawn as they come, the chart scrolling as in a run, and the page shows the recording's state
// as the recording page does: newest values, time since the run began, alarms. Stops by itself
// when the page lets its file go.
class RecordedFileView : public QObject {
    Q_OBJECT
public:
    RecordedFileView(TesterPage& page, Prompts& prompts);
    ~RecordedFileView() override;

    // Reads the file into the page's chart, which is cleared first; follow: go on with the rows
    // recorded after the read.
    // The first read is a job on pool.
    void open(QThreadPool& pool, const QString& database, const DbCredentials& credentials, bool follow);
    // Ends reading and following quietly; what is drawn stays drawn.
    void stop();
    bool isReading() const { return m_follower && !m_readDone; }
    bool isFollowing() const { return m_follower && m_readDone; }
    qint64 readingsShown() const { return m_readingsShown; }

    void cancel();

signals:
    // Cancel during the first read of an Open: the page is to get back what it showed before.
    void cancelled();

private:
    // The page shows what following finds of the recording.
    void followRecording(FileFollower& follower);
    void onBatch(const ReadingBatch& batch);
    void onReadDone();
    void onReadFailed(const QString& message);
    void onFollowStateChanged(bool reachable, const QString& problem);
    // The followed file's rows changed other than by appending: it is read again from the start.
    void readAgain();
    void showFollowing();
    // The view window moves on in scroll steps until the newest reading is in it, as in a run.
    void keepNewestInView();

    TesterPage& m_page;
    Prompts& m_prompts;
    QThreadPool* m_pool = nullptr;
    QString m_database;
    DbCredentials m_credentials;
    // The read under way reads a followed file again: its Cancel only stops it, since the page
    // shows no earlier file to go back to.
    bool m_readingAgain = false;
    std::unique_ptr<FileFollower> m_follower;
    std::unique_ptr<FollowedRecording> m_followed;
    // Each open counts up, so that a batch still on its way from an earlier open is dropped.
    int m_generation = 0;
    bool m_readDone = false;
    bool m_follow = false;
    bool m_firstBatch = true;
    qint64 m_readingsShown = 0;
    QElapsedTimer m_painted;
};
