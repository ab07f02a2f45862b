#pragma once

#include "acquisition/PortCatalog.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// "Select Port": the operator picks one of the serial ports present. Beside the list a label
// (and each entry's tool tip) says which device the entry stands for.
class PortDialog : public QDialog {
    Q_OBJECT
public:
    // Result codes: OK, and the Cancel button's Abort; closing the window gives Rejected.
    static constexpr int ResultOk = QDialog::Accepted;
    static constexpr int ResultAbort = 3;

    explicit PortDialog(const QList<ComPortEntry>& ports, QWidget* parent = nullptr);

    // Selects the entry of port n (letter case ignored); nothing is selected when it is not listed.
    void selectPort(int n);
    // The selected entry's text, e.g. "COM3"; throws when nothing is selected.
    QString selectedPortName() const;
    // The selected entry's number; throws when nothing is selected.
    int selectedPortNumber() const;

    QComboBox* portList() const { return m_portList; }
    QLabel* deviceLabel() const { return m_deviceLabel; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_portList = nullptr;
    QLabel* m_deviceLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    void fillPortList(const QList<ComPortEntry>& ports);
    void showSelectedDevice();

    QFrame* m_bevel = nullptr;
    QLabel* m_portLabel = nullptr;
};
