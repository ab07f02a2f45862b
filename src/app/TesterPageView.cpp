#include "app/TesterPageView.h"

#include "app/TfrmMain.h"
#include "platform/LedNumber.h"
#include "tester/TfamLampTester.h"

quint16 TesterPageView::comNumber() const {
    return m_page->ApdComPort1->comNumber();
}

bool TesterPageView::running() const {
    return !m_page->Stopped;
}

void TesterPageView::stopRun() {
    m_main.StopRun(m_page);
}

void TesterPageView::blankLeds() {
    for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
        m_page->vpLED(lamp)->setText(QString());
}

bool TesterPageView::isPortOpen() const {
    return m_page->ApdComPort1->isOpen();
}

void TesterPageView::openPort() {
    m_page->ApdComPort1->open();
}

void TesterPageView::closePort() {
    m_page->ApdComPort1->close();
}
