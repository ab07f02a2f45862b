#include "about/AboutBox.h"

#include "about/AboutPictures.h"
#include "about/VerInfo.h"
#include "platform/ErrorGuard.h"
#include "platform/Prompts.h"

#include <QDate>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const char kBrowserFailure[] =
    "Unable to start web browser. Make sure you have it properly setup on your system.";

constexpr int kFirstYear = 2009;
constexpr int kPictureWidth = 112;
constexpr int kPictureHeight = 232;
constexpr int kLogoSize = 56;
constexpr int kTextColumnWidth = 300;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent, Prompts& prompts, const QString& programFile)
    : QDialog(parent), m_prompts(prompts),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("frmAbout"));
    try {
        VerInfoRes = std::make_unique<TVerInfoRes>(programFile);
    } catch (const std::exception& error) {
        m_verInfoError = errorMessage(error);
    }
    buildForm();
    FormActivate();
}

TfrmAbout::~TfrmAbout() = default;

QUrl TfrmAbout::makerWebAddress() {
    return QUrl(QStringLiteral("https://www.kandelo.example.org/"));
}

QString TfrmAbout::rightsNotice(int currentYear) {
    const QString years = currentYear > kFirstYear ? QStringLiteral("%1–%2").arg(kFirstYear).arg(currentYear)
                                                   : QString::number(currentYear);
    return QStringLiteral("Copyright © Kandelo Lamp Works Ltd, %1").arg(years);
}

void TfrmAbout::buildForm() {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    const qreal ratio = devicePixelRatioF();

    // Picture panel down the left side.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(aboutLampPicture(kPictureWidth, kPictureHeight, ratio));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(ProgramIcon);

    // Program line and logo.
    ProgramName = makeLabel(this, "ProgramName", QString(), Qt::AlignLeft | Qt::AlignVCenter);
    QFont nameFont = ProgramName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.45);
    ProgramName->setFont(nameFont);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(makerLogo(kLogoSize, ratio));
    imgLogo->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Maker lines.
    lblDeveloper = makeLabel(this, "lblDeveloper", QStringLiteral("Developed by Kandelo Lamp Works Ltd"),
                             Qt::AlignHCenter);
    QFont developerFont = lblDeveloper->font();
    developerFont.setBold(true);
    lblDeveloper->setFont(developerFont);
    lblAddress = makeLabel(this, "lblAddress",
                           QStringLiteral("Unit 4, Filament Court, Tungsten Way\n"
                                          "Lampton LT1 2AB, United Kingdom"),
                           Qt::AlignHCenter);
    lblContact = makeLabel(this, "lblContact",
                           QStringLiteral("Telephone: +44 1632 960 123\nFax: +44 1632 960 124\n"
                                          "E-mail: lamps@kandelo.example.org"),
                           Qt::AlignHCenter);
    lblInfo = makeLabel(this, "lblInfo", QStringLiteral("www.kandelo.example.org"), Qt::AlignHCenter);
    QFont linkFont = lblInfo->font();
    linkFont.setUnderline(true);
    lblInfo->setFont(linkFont);
    lblInfo->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    lblInfo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    lblInfo->setToolTip(makerWebAddress().toString());
    lblInfo->installEventFilter(this);

    // Separator and notices.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Copyright = makeLabel(this, "Copyright", QString(), Qt::AlignLeft);
    lblRights = makeLabel(this, "lblRights", QStringLiteral("All rights reserved."), Qt::AlignLeft);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Layout, top to bottom.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ProgramName, 1);
    titleRow->addWidget(imgLogo, 0, Qt::AlignTop);

    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(6);
    textColumn->addLayout(titleRow);
    textColumn->addSpacing(10);
    textColumn->addWidget(lblDeveloper);
    textColumn->addWidget(lblAddress);
    textColumn->addSpacing(4);
    textColumn->addWidget(lblContact);
    textColumn->addSpacing(4);
    textColumn->addWidget(lblInfo, 0, Qt::AlignHCenter);
    textColumn->addStretch(1);

    auto* textHolder = new QWidget(this);
    textHolder->setFixedWidth(kTextColumnWidth);
    textHolder->setLayout(textColumn);
    textColumn->setContentsMargins(0, 0, 0, 0);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(14);
    upper->addWidget(Panel1, 0, Qt::AlignTop);
    upper->addWidget(textHolder, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(OKButton);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(12, 12, 12, 12);
    form->setSpacing(6);
    form->addLayout(upper);
    form->addSpacing(4);
    form->addWidget(Bevel1);
    form->addWidget(Copyright);
    form->addWidget(lblRights);
    form->addSpacing(4);
    form->addLayout(buttonRow);
    form->setSizeConstraint(QLayout::SetFixedSize); // not resizable
}

void TfrmAbout::FormActivate() {
    QString productName;
    QString programLine;
    if (VerInfoRes) {
        productName = VerInfoRes->GetPreDefKeyString(viProductName);
        programLine = productName + QStringLiteral(" version ") + VerInfoRes->FileVersion();
    } else {
        programLine = m_verInfoError;
    }
    setWindowTitle(QStringLiteral("About ") + productName);
    ProgramName->setText(programLine);
    Copyright->setText(rightsNotice(QDate::currentDate().year()));
    lblInfo->setCursor(Qt::PointingHandCursor);
}

void TfrmAbout::lblInfoClick() {
    if (!m_openUrl(makerWebAddress()))
        m_prompts.errorBox(QString::fromLatin1(kBrowserFailure));
}

bool TfrmAbout::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        guarded(m_prompts, [this] { FormActivate(); });
    return QDialog::event(event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    guarded(m_prompts, [this] { FormActivate(); });
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblInfo && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lblInfo->rect().contains(mouse->position().toPoint())) {
            guarded(m_prompts, [this] { lblInfoClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget* parent, Prompts& prompts, const QString& programFile) {
    TfrmAbout box(parent, prompts, programFile);
    prompts.execDialog(box);
}
