/*
 * Builds the fixed-layout "Select Port" dialog from a list of port entries: each entry's text goes
 * into the combo box and its description into that item's tool-tip data. Whenever the current item
 * changes, the device label shows that description, with its first line elided in the middle.
 * Callers read the choice through selectedPortName or selectedPortNumber, which throw when nothing
 * is selected.
 */
#include "widgets/PortDialog.h"

#include "util/KandeloError.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

PortDialog::PortDialog(const QList<ComPortEntry>& ports, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Port"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // Laid out at fixed places like the classic dialog, with one band more for the device label.
    setFixedSize(271, 184);

    m_bevel = new QFrame(this);
    m_bevel->setFrameShape(QFrame::Box);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setGeometry(10, 10, 247, 52);

    m_portLabel = new QLabel(QStringLiteral("Please choose a Com port."), this);
    m_portLabel->move(50, 30);

    m_portList = new QComboBox(this);
    m_portList->setEditable(false);
    m_portList->setGeometry(10, 79, 247, 21);

    m_deviceLabel = new QLabel(this);
    m_deviceLabel->setGeometry(10, 104, 247, 30);
    m_deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(10, 140, 104, 33);
    m_okButton->setDefault(true);
    // OK ends the dialog with ResultOk and Cancel with ResultAbort; the window's close button
    // leaves QDialog's Rejected result.
    connect(m_okButton, &QPushButton::clicked, this, [this] { done(ResultOk); });

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setGeometry(153, 140, 104, 33);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { done(ResultAbort); });

    connect(m_portList, &QComboBox::currentIndexChanged, this, [this] { showSelectedDevice(); });
    fillPortList(ports);
}

void PortDialog::fillPortList(const QList<ComPortEntry>& ports) {
    for (const ComPortEntry& port : ports) {
        m_portList->addItem(port.text());
        // The description is kept as tool-tip data, which is where showSelectedDevice reads it
        // back.
        m_portList->setItemData(m_portList->count() - 1, port.description(), Qt::ToolTipRole);
    }
    // An empty list leaves nothing selected, so the device label starts empty.
    m_portList->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    showSelectedDevice();
}

void PortDialog::showSelectedDevice() {
    int index = m_portList->currentIndex();
    QString description = index < 0 ? QString() : m_portList->itemData(index, Qt::ToolTipRole).toString();
    // Splitting an empty description gives one empty line, so lines[0] always exists; only that
    // first line is elided to the label's width.
    QStringList lines = description.split(QLatin1Char('\n'));
    // A by-id path is long: keep both of its ends in view, the whole text in the tool tip.
    lines[0] = m_deviceLabel->fontMetrics().elidedText(lines[0], Qt::ElideMiddle, m_deviceLabel->width());
    m_deviceLabel->setText(lines.join(QLatin1Char('\n')));
    m_deviceLabel->setToolTip(description);
}

void PortDialog::selectPort(int n) {
    // findText gives -1 when no entry matches, which clears the selection; n = 3 selects an entry
    // reading "com3" or "COM3".
    m_portList->setCurrentIndex(
        m_portList->findText(QStringLiteral("COM%1").arg(n), Qt::MatchFixedString)); // case-insensitive
}

QString PortDialog::selectedPortName() const {
    int index = m_portList->currentIndex();
    if (index < 0 || index >= m_portList->count())
        throw KandeloError(QStringLiteral("No serial port is selected. Please choose a port from the list."));
    return m_portList->itemText(index);
}

int PortDialog::selectedPortNumber() const {
    // Drops the three-letter prefix: "COM12" gives "12", so 12; a rest that is not a number gives
    // 0.
    return selectedPortName().mid(3, 255).toInt();
}

void PortDialog::showEvent(QShowEvent* event) {
    // Centres the dialog in the primary screen's available area each time it is shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
