#include "connection/TfrmComSelect.h"

#include "util/KandeloError.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TfrmComSelect::TfrmComSelect(const QList<ComPortEntry>& ports, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Port"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // Laid out at fixed places like the classic dialog, with one band more for the device label.
    setFixedSize(271, 184);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(10, 10, 247, 52);

    Label2 = new QLabel(QStringLiteral("Please choose a Com port."), this);
    Label2->move(50, 30);

    PortsComboBox = new QComboBox(this);
    PortsComboBox->setEditable(false);
    PortsComboBox->setGeometry(10, 79, 247, 21);

    lblDevice = new QLabel(this);
    lblDevice->setGeometry(10, 104, 247, 30);
    lblDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setGeometry(10, 140, 104, 33);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(ResultOk); });

    AbortBtn = new QPushButton(QStringLiteral("Cancel"), this);
    AbortBtn->setGeometry(153, 140, 104, 33);
    connect(AbortBtn, &QPushButton::clicked, this, [this] { done(ResultAbort); });

    connect(PortsComboBox, &QComboBox::currentIndexChanged, this, [this] { showSelectedDevice(); });
    FormCreate(ports);
}

void TfrmComSelect::FormCreate(const QList<ComPortEntry>& ports) {
    for (const ComPortEntry& port : ports) {
        PortsComboBox->addItem(port.text());
        PortsComboBox->setItemData(PortsComboBox->count() - 1, port.description(), Qt::ToolTipRole);
    }
    PortsComboBox->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    showSelectedDevice();
}

void TfrmComSelect::showSelectedDevice() {
    int index = PortsComboBox->currentIndex();
    QString description = index < 0 ? QString() : PortsComboBox->itemData(index, Qt::ToolTipRole).toString();
    QStringList lines = description.split(QLatin1Char('\n'));
    // A by-id path is long: keep both of its ends in view, the whole text in the tool tip.
    lines[0] = lblDevice->fontMetrics().elidedText(lines[0], Qt::ElideMiddle, lblDevice->width());
    lblDevice->setText(lines.join(QLatin1Char('\n')));
    lblDevice->setToolTip(description);
}

void TfrmComSelect::selectPort(int n) {
    PortsComboBox->setCurrentIndex(
        PortsComboBox->findText(QStringLiteral("COM%1").arg(n), Qt::MatchFixedString)); // case-insensitive
}

QString TfrmComSelect::SelectedCom() const {
    int index = PortsComboBox->currentIndex();
    if (index < 0 || index >= PortsComboBox->count())
        throw KandeloError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return PortsComboBox->itemText(index);
}

int TfrmComSelect::SelectedComNum() const {
    return SelectedCom().mid(3, 255).toInt();
}

void TfrmComSelect::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
