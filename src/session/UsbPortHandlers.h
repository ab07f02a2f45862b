#pragma once

#include <QList>
#include <QStringList>

class Prompts;

// What the USB handlers need of a tester page.
class TesterView {
public:
    virtual ~TesterView() = default;

    virtual quint16 comNumber() const = 0;
    // A run is active (the page is running).
    virtual bool running() const = 0;
    // Stops the run as the page's Stop button does.
    virtual void stopRun() = 0;
    // Empties the five LED displays.
    virtual void blankLeds() = 0;
    virtual bool isPortOpen() const = 0;
    // Throws the serial component's error when the port cannot be opened.
    virtual void openPort() = 0;
    virtual void closePort() = 0;
};

// USB serial ports appeared: every page on one of them, in page order, gets its port opened and
// a message naming the ports. A port that fails to open ends the handler with its error.
void reopenInsertedPorts(const QList<TesterView*>& pages, QStringList comPorts, Prompts& prompts);

// USB serial ports went away: every page on one of them, in page order, has its run stopped (with
// a message), its LEDs blanked and its port closed. Other pages are not touched.
void closeRemovedPorts(const QList<TesterView*>& pages, QStringList comPorts, Prompts& prompts);
