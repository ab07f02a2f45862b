/*
 * Shows the third-party licence text from the program's resources in a read-only, fixed-width,
 * unwrapped text view with a Close button. The text is read once, when the dialog is built.
 */
#include "widgets/LicencesDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

LicencesDialog::LicencesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("licencesDialog"));
    setWindowTitle(QStringLiteral("Third-party components and licences"));
    m_text = new QPlainTextEdit(thirdPartyText(), this);
    m_text->setObjectName(QStringLiteral("licencesText"));
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("Third-party components and licences"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button reports rejected, so closing the dialog this way gives the Rejected result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(720, 520);
}

QString LicencesDialog::thirdPartyText() {
    QFile file(QStringLiteral(":/licences/third-party.txt"));
    // A resource that cannot be opened yields an explanatory sentence instead of an empty view.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The list of third-party components is missing from this build.");
    return QString::fromUtf8(file.readAll());
}
