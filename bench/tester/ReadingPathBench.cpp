// Lines a second through the reading path: gathering the characters, splitting, decoding and the
// value texts, then a whole tester page during a run (LEDs and chart points; the data file is
// left out), each as a ratio to the instrument's fastest line rate (2400 baud, 7N2, 25 characters).
#include "BenchPrompts.h"
#include "acquisition/LineAssembler.h"
#include "acquisition/ReadingDecoder.h"
#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/StringHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr double kInstrumentLinesPerSecond = 2400.0 / 10.0 / 25.0;

class NoRecorder final : public ReadingRecorder {
public:
    void appendReading(double, const std::array<QString, 5>&) override {}
};

QString stream(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString::asprintf("%04X,%04X,%04X,%04X,%04X\r", i % 2100, 2100 - i % 2100, i % 7, 0xABCD,
                                  i % 4096);
    return text;
}

void report(const char* what, int lines, double seconds) {
    const double rate = lines / seconds;
    std::printf("%-42s %12.0f lines/s  %10.0f x the instrument's line rate\n", what, rate,
                rate / kInstrumentLinesPerSecond);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    const QString input = stream(lines);

    QElapsedTimer timer;
    timer.start();
    LineAssembler assembler;
    QStringList parts;
    qint64 checksum = 0;
    for (QChar c : input) {
        if (assembler.feed(c) != LineAssembler::Result::LineEnded || assembler.completedLine().isEmpty())
            continue;
        splitDelimited(',', assembler.completedLine(), &parts);
        for (const QString& part : parts) {
            const qint32 value = *ReadingDecoder::decodeHex(part);
            checksum +=
                ReadingDecoder::valueText(value, ',').size() + ReadingDecoder::valueText(value, '.').size();
        }
    }
    report("gathering and decoding", lines, static_cast<double>(timer.nsecsElapsed()) / 1e9);

    SystemClock clock;
    BenchPrompts prompts;
    NoRecorder recorder;
    TesterSession session(clock, [](int) { return QString(); });
    TesterPage page(nullptr, session, prompts);
    session.setRecorder(&recorder);
    session.setSpans(1, session.stepSpan(), 30.0 / 86400);
    session.setTimeWindow(clock.now(), clock.now() + 1);
    session.beginRecording();
    const QStringList all = input.split('\r', Qt::SkipEmptyParts);
    timer.restart();
    for (const QString& line : all)
        session.processReading(line);
    report("a page during a run (no data file)", lines, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return checksum > 0 ? 0 : 1;
}
