#pragma once

#include <algorithm>
#include <qcustomplot.h>

// Time-axis ticks for day-count date-times, placed and worded by LabelSpacing: at round clock
// times that are whole multiples of `step` days, with the date on the first label of each day
// when the axis shows more than one.
class DayTimeTicker : public QCPAxisTicker {
public:
    void setStep(double days) { m_step = days; }
    double step() const { return m_step; }

    // Most labels drawn at once; a finer step over a wide range is thinned so that rotated labels
    // never overlap. The chart sets it from its width.
    void setMaxTicks(int count) { m_maxTicks = std::max(count, 2); }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double) override { return 0; }
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;

private:
    double m_step = 1.0 / 1440;
    int m_maxTicks = 60;
    // What the last tick vector was made for, which its labels depend on.
    qint64 m_intervalSeconds = 60;
    bool m_dated = false;
};
