/*
 * Answers the USB handlers' questions about one tester page by passing each call on to the page's
 * session and its port. Stopping a run goes through the main window rather than the page.
 */
#include "app/TesterPageView.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"

quint16 TesterPageView::comNumber() const {
    return m_page->session().port()->comNumber();
}

bool TesterPageView::running() const {
    return m_page->session().isRunning();
}

void TesterPageView::stopRun() {
    m_main.stopRun(m_page);
}

void TesterPageView::blankLeds() {
    m_page->blankLeds();
}

bool TesterPageView::isPortOpen() const {
    return m_page->session().port()->isOpen();
}

void TesterPageView::openPort() {
    m_page->session().port()->open();
}

void TesterPageView::closePort() {
    m_page->session().port()->close();
}
