/*
 * Adapts a tester page to the TesterView base the USB handlers use. It holds the main window by
 * reference and the page by pointer, and deletes neither.
 */
#pragma once

#include "session/UsbPortHandlers.h"

class TesterPage;
class MainWindow;

// A tester page as the USB handlers see it.
class TesterPageView final : public TesterView {
public:
    TesterPageView(MainWindow& main, TesterPage* page) : m_main(main), m_page(page) {}

    quint16 comNumber() const override;
    bool running() const override;
    void stopRun() override;
    void blankLeds() override;
    bool isPortOpen() const override;
    void openPort() override;
    void closePort() override;

private:
    MainWindow& m_main;
    TesterPage* m_page;
};
