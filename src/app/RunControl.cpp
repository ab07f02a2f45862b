// Starting and stopping a tester's run, and the commands a run switches off.
#include "app/TfrmMain.h"

#include "datafile/DataFileFormat.h"
#include "platform/BandChart.h"
#include "platform/SerialPort.h"
#include "tester/TfamLampTester.h"
#include "util/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

void TfrmMain::StartButtonClick(TfamLampTester* T) {
    if (!T->Stopped) {
        StopRun(T);
        return;
    }
    if (m_starting.contains(T))
        return;
    m_starting.append(T);
    const auto done = qScopeGuard([&] { m_starting.removeAll(T); });

    if (!T->ApdComPort1->isOpen())
        T->ApdComPort1->open();
    T->btnStart->setText("&Stop");
    UpdateActionStates(false, T);
    T->xMin = m_clock.now();
    T->xMax = m_clock.now() + T->ViewWindow;
    T->Chart1->setTimeRange(T->xMin, T->xMax);
    for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
        T->Chart1->clearSeries(lamp);
    for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
        DataFileFormat::insertLampRow(*T->EmbeddedConnection, lamp, T->edtSN(lamp)->text(), m_clock.now());
    T->Chart1->repaintNow();
    // Input that arrived during the start reaches the displays while the page is still stopped.
    QCoreApplication::processEvents();
    T->Stopped = false;
    T->theTime = m_clock.tickCount();
}

void TfrmMain::StopRun(TfamLampTester* T) {
    T->Stopped = true;
    T->btnStart->setText("&Start");
    UpdateActionStates(true, T);
}

void TfrmMain::UpdateActionStates(bool E, TfamLampTester* T) {
    for (QWidget* list : {static_cast<QWidget*>(T->cbxViewWindow), static_cast<QWidget*>(T->cbxStep),
                          static_cast<QWidget*>(T->cbxScroll)})
        list->setEnabled(E);
    for (QAction* item : {Communication1, New1, Open1, SaveAs1, Export1, ExporttoXlsTemplate})
        item->setEnabled(E);
}
