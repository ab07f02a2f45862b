#include "session/UsbPortHandlers.h"
#include "ScriptedPrompts.h"
#include "util/KandeloError.h"

#include "QtPrinting.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// A tester page that writes what is done to it into a shared log.
class FakePage final : public TesterView {
public:
    FakePage(QString name, quint16 port, bool running, bool open, QStringList& log)
        : m_name(std::move(name)), m_port(port), m_running(running), m_open(open), m_log(log) {}

    quint16 comNumber() const override { return m_port; }
    bool running() const override { return m_running; }
    void stopRun() override {
        m_running = false;
        note("stop");
    }
    void blankLeds() override { note("blank"); }
    bool isPortOpen() const override { return m_open; }
    void openPort() override {
        if (failOpen)
            throw KandeloError("Cannot open /dev/ttyUSB0");
        m_open = true;
        note("open");
    }
    void closePort() override {
        m_open = false;
        note("close");
    }
    bool failOpen = false;

private:
    void note(const char* what) { m_log.append(m_name + "." + what); }
    QString m_name;
    quint16 m_port;
    bool m_running;
    bool m_open;
    QStringList& m_log;
};

// The message boxes go into the pages' log, so the order of steps shows.
struct Fixture {
    Fixture() {
        prompts.onErrorBox = [this](const QString& text) { log.append("box: " + text); };
    }
    QStringList log;
    ScriptedPrompts prompts;
    std::vector<std::unique_ptr<FakePage>> pages;
    FakePage& add(const char* name, quint16 port, bool running, bool open) {
        pages.push_back(std::make_unique<FakePage>(name, port, running, open, log));
        return *pages.back();
    }
    QList<TesterView*> views() const {
        QList<TesterView*> result;
        for (const auto& page : pages)
            result.append(page.get());
        return result;
    }
};

TEST(ClosingRemovedPorts, StopsRunningPagesOnTheGonePortsAndLeavesOthersAlone) {
    Fixture f;
    f.add("recording", 5, true, true);
    f.add("other", 6, true, true);
    f.add("stopped", 5, false, true);
    f.add("unset", 0, false, false);

    closeRemovedPorts(f.views(), {"com5", "COM0x"}, f.prompts);

    EXPECT_EQ(f.log, (QStringList{"recording.stop", "box: Instrument disconnectded: please check USB Cable",
                                  "recording.blank", "recording.close", "stopped.blank", "stopped.close"}));
}

TEST(ReopeningInsertedPorts, ReopensEachPageOnTheNewPortsWithOneMessageEach) {
    Fixture f;
    f.add("closed", 5, false, false);
    f.add("other", 6, false, false);
    f.add("open", 5, false, true);

    reopenInsertedPorts(f.views(), {"COM7", "COM5"}, f.prompts);

    EXPECT_EQ(f.log,
              (QStringList{"closed.open", "box: USB Inserted: COM7,COM5", "box: USB Inserted: COM7,COM5"}));
}

TEST(ReopeningInsertedPorts, APortThatFailsToOpenEndsTheHandlerWithItsError) {
    Fixture f;
    f.add("broken", 5, false, false).failOpen = true;
    f.add("later", 5, false, false);

    EXPECT_THROW(reopenInsertedPorts(f.views(), {"COM5"}, f.prompts), KandeloError);
    EXPECT_TRUE(f.log.isEmpty());
}

} // namespace
