#pragma once

#include "connection/UsbPortHandlers.h"

class TfamLampTester;
class TfrmMain;

// A tester page as the USB handlers see it.
class TesterPageView final : public TesterView {
public:
    TesterPageView(TfrmMain& main, TfamLampTester* page) : m_main(main), m_page(page) {}

    quint16 comNumber() const override;
    bool running() const override;
    void stopRun() override;
    void blankLeds() override;
    bool isPortOpen() const override;
    void openPort() override;
    void closePort() override;

private:
    TfrmMain& m_main;
    TfamLampTester* m_page;
};
