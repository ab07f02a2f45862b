#include "widgets/AboutBox.h"

#include "about/VersionInfo.h"
#include "util/ErrorGuard.h"
#include "util/Prompts.h"
#include "widgets/AboutPictures.h"
#include "widgets/LicencesDialog.h"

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

AboutBox::AboutBox(QWidget* parent, Prompts& prompts, const QString& programFile)
    : QDialog(parent), m_prompts(prompts),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("aboutBox"));
    try {
        m_versionInfo = std::make_unique<VersionInfo>(programFile);
    } catch (const std::exception& error) {
        m_versionInfoError = errorMessage(error);
    }
    buildForm();
    refreshTexts();
}

AboutBox::~AboutBox() = default;

QUrl AboutBox::makerWebAddress() {
    return QUrl(QStringLiteral("https://www.kandelo.example.org/"));
}

QString AboutBox::rightsNotice(int currentYear) {
    const QString years = currentYear > kFirstYear ? QStringLiteral("%1–%2").arg(kFirstYear).arg(currentYear)
                                                   : QString::number(currentYear);
    return QStringLiteral("Copyright © Kandelo Lamp Works Ltd, %1").arg(years);
}

QString AboutBox::licenceNotice() {
    // Kandelo links QCustomPlot, which is under the GPL, so Kandelo as a whole is too.
    return QStringLiteral(
        "Offered under the GNU General Public License, version 3 or later, without any warranty.");
}

void AboutBox::buildForm() {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    const qreal ratio = devicePixelRatioF();

    // Picture panel down the left side.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setLineWidth(1);
    m_programIcon = new QLabel(m_panel);
    m_programIcon->setObjectName(QStringLiteral("programIcon"));
    m_programIcon->setAccessibleName(QStringLiteral("Kandelo program picture: a lamp"));
    m_programIcon->setPixmap(aboutLampPicture(kPictureWidth, kPictureHeight, ratio));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(m_programIcon);

    // Program line and logo.
    m_programName = makeLabel(this, "programName", QString(), Qt::AlignLeft | Qt::AlignVCenter);
    QFont nameFont = m_programName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.45);
    m_programName->setFont(nameFont);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setAccessibleName(QStringLiteral("Kandelo Lamp Works logo"));
    m_logo->setPixmap(makerLogo(kLogoSize, ratio));
    m_logo->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Maker lines.
    m_developerLabel = makeLabel(this, "developerLabel",
                                 QStringLiteral("Developed by Kandelo Lamp Works Ltd"), Qt::AlignHCenter);
    QFont developerFont = m_developerLabel->font();
    developerFont.setBold(true);
    m_developerLabel->setFont(developerFont);
    m_addressLabel = makeLabel(this, "addressLabel",
                               QStringLiteral("Unit 4, Filament Court, Tungsten Way\n"
                                              "Lampton LT1 2AB, United Kingdom"),
                               Qt::AlignHCenter);
    m_contactLabel = makeLabel(this, "contactLabel",
                               QStringLiteral("Telephone: +44 1632 960 123\nFax: +44 1632 960 124\n"
                                              "E-mail: lamps@kandelo.example.org"),
                               Qt::AlignHCenter);
    m_webLabel = makeLabel(this, "webLabel", QStringLiteral("www.kandelo.example.org"), Qt::AlignHCenter);
    QFont linkFont = m_webLabel->font();
    linkFont.setUnderline(true);
    m_webLabel->setFont(linkFont);
    m_webLabel->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    m_webLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_webLabel->setToolTip(makerWebAddress().toString());
    m_webLabel->installEventFilter(this);

    // Separator and notices.
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("bevel"));
    m_bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_copyrightLabel = makeLabel(this, "copyrightLabel", QString(), Qt::AlignLeft);
    m_rightsLabel = makeLabel(this, "rightsLabel", QStringLiteral("All rights reserved."), Qt::AlignLeft);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    m_licencesButton = new QPushButton(QStringLiteral("&Licences..."), this);
    m_licencesButton->setObjectName(QStringLiteral("licencesButton"));
    m_licencesButton->setAutoDefault(false);
    connect(m_licencesButton, &QPushButton::clicked, this,
            [this] { guarded(m_prompts, [this] { showLicences(); }); });

    // Layout, top to bottom.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_programName, 1);
    titleRow->addWidget(m_logo, 0, Qt::AlignTop);

    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(6);
    textColumn->addLayout(titleRow);
    textColumn->addSpacing(10);
    textColumn->addWidget(m_developerLabel);
    textColumn->addWidget(m_addressLabel);
    textColumn->addSpacing(4);
    textColumn->addWidget(m_contactLabel);
    textColumn->addSpacing(4);
    textColumn->addWidget(m_webLabel, 0, Qt::AlignHCenter);
    textColumn->addStretch(1);

    auto* textHolder = new QWidget(this);
    textHolder->setFixedWidth(kTextColumnWidth);
    textHolder->setLayout(textColumn);
    textColumn->setContentsMargins(0, 0, 0, 0);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(14);
    upper->addWidget(m_panel, 0, Qt::AlignTop);
    upper->addWidget(textHolder, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_licencesButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_okButton);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(12, 12, 12, 12);
    form->setSpacing(6);
    form->addLayout(upper);
    form->addSpacing(4);
    form->addWidget(m_bevel);
    form->addWidget(m_copyrightLabel);
    form->addWidget(m_rightsLabel);
    form->addSpacing(4);
    form->addLayout(buttonRow);
    form->setSizeConstraint(QLayout::SetFixedSize); // not resizable
}

void AboutBox::refreshTexts() {
    QString productName;
    QString programLine;
    if (m_versionInfo) {
        productName = m_versionInfo->predefinedValue(VersionKey::ProductName);
        programLine = productName + QStringLiteral(" version ") + m_versionInfo->fileVersion();
    } else {
        programLine = m_versionInfoError;
    }
    setWindowTitle(QStringLiteral("About ") + productName);
    m_programName->setText(programLine);
    m_copyrightLabel->setText(rightsNotice(QDate::currentDate().year()) + QLatin1Char('\n') +
                              licenceNotice());
    m_webLabel->setCursor(Qt::PointingHandCursor);
}

void AboutBox::showLicences() {
    LicencesDialog licences(this);
    m_prompts.execDialog(licences);
}

void AboutBox::openWebAddress() {
    if (!m_openUrl(makerWebAddress()))
        m_prompts.errorBox(QString::fromLatin1(kBrowserFailure));
}

bool AboutBox::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        guarded(m_prompts, [this] { refreshTexts(); });
    return QDialog::event(event);
}

void AboutBox::showEvent(QShowEvent* event) {
    guarded(m_prompts, [this] { refreshTexts(); });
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

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_webLabel && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_webLabel->rect().contains(mouse->position().toPoint())) {
            guarded(m_prompts, [this] { openWebAddress(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void showAboutBox(QWidget* parent, Prompts& prompts, const QString& programFile) {
    AboutBox box(parent, prompts, programFile);
    prompts.execDialog(box);
}
