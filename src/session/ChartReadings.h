#pragma once

#include "session/ReadingSummary.h"
#include "util/DescriptorCloser.h"

#include <QVector>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The readings behind one tester's chart, lamp by lamp, whether a run plots them or a recorded file
// is shown. Memory does not grow with the length of a run: each lamp keeps its newest readings as
// they are and folds older ones into a ReadingSummary (a bounded set of real readings plus a cache
// file). A chart draws from here: what it shows of the folded readings depends on its view and is
// its own business. Used from one thread.
class ChartReadings {
public:
    static constexpr int kLamps = 5;

    ChartReadings() = default;
    ~ChartReadings();
    ChartReadings(const ChartReadings&) = delete;
    ChartReadings& operator=(const ChartReadings&) = delete;

    // lamp counts from 1.
    void add(int lamp, double x, double y);
    // Many readings at once; they are put in time order only when they are not already.
    void append(int lamp, const QVector<double>& xs, const QVector<double>& ys);
    void clear(int lamp);
    void clear();

    // Readings taken since the lamp was last cleared.
    int count(int lamp) const { return lampAt(lamp).count; }
    // Largest and smallest X of a lamp's readings; 0 when it has none.
    double minX(int lamp) const { return lampAt(lamp).minX; }
    double maxX(int lamp) const { return lampAt(lamp).maxX; }
    // The earliest and the latest reading of any lamp; nullopt when no lamp has one.
    std::optional<std::pair<double, double>> timeSpan() const;
    // Points kept in memory, summary included; bounded however many readings came.
    qint64 heldPoints(int lamp) const;
    // The readings kept as they are before the oldest half is folded into the summary, and the
    // summary's own limits. Applies to lamps cleared afterwards.
    void setLimits(int recentReadings, const ReadingSummary::Limits& limits);
    // The cache file behind a lamp's summary; empty until readings were folded.
    QString cacheFileName(int lamp) const;
    // The bytes of every lamp's cache files together.
    qint64 cacheBytes() const;

    // The newest readings as they came, in time order unless recentOrdered says otherwise.
    const std::vector<ReadingPoint>& recent(int lamp) const { return lampAt(lamp).recent; }
    bool recentOrdered(int lamp) const { return lampAt(lamp).recentOrdered; }
    // The folded readings; null until some were folded.
    const ReadingSummary* older(int lamp) const { return lampAt(lamp).older.get(); }
    // Changes whenever readings leave the recent ones (folded or cleared), never otherwise: a
    // view that saw the same epoch only needs the readings that came since.
    quint64 epoch(int lamp) const { return lampAt(lamp).epoch; }

private:
    struct Lamp {
        std::vector<ReadingPoint> recent;
        bool recentOrdered = true;
        std::unique_ptr<ReadingSummary> older;
        int count = 0;
        double minX = 0;
        double maxX = 0;
        quint64 epoch = 0;
    };
    const Lamp& lampAt(int lamp) const { return m_lamps[lamp - 1]; }
    void take(Lamp& readings, double x, double y);
    void foldOldest(Lamp& readings);

    // Closes the files of the summaries' caches as they go, so that letting go of a long run's
    // cache does not hold up the caller. Made before the readings, it goes after them.
    DescriptorCloser m_cacheCloser;
    std::array<Lamp, kLamps> m_lamps;
    quint64 m_epochs = 0;
    int m_recentLimit = 32768;
    ReadingSummary::Limits m_summaryLimits;
};
