#pragma once

#include <algorithm>
#include <qcustomplot.h>

// Time-axis ticks for day-count date-times: labels every `step` days starting at the axis' lower
// end (not snapped to round times), formatted as a time of day.
class DayTimeTicker : public QCPAxisTicker {
public:
    void setStep(double days) { m_step = days; }
    double step() const { return m_step; }
    void setFormat(const QString& format) { m_format = format; }

    // Most labels drawn at once; a finer step over a wide range is thinned to a round multiple
    // of the step (LabelSpacing) so that rotated labels never overlap. The chart sets it from its
    // width.
    void setMaxTicks(int count) { m_maxTicks = std::max(count, 2); }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    double m_step = 1.0 / 1440;
    QString m_format = QStringLiteral("hh:mm");
    int m_maxTicks = 60;
};
