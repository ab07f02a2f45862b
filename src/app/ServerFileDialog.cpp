/*
 * Builds a dialog that asks for a connection string, using an editable combo box filled with the
 * recent names, and OK and Cancel buttons. connectionString gives the current text with its blanks
 * trimmed.
 */
#include "app/ServerFileDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ServerFileDialog::ServerFileDialog(QWidget* parent, const QString& caption, const QStringList& recentNames)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel("Connection string (host:/path/file.fdb, host/port:/path/file.fdb or host:alias):", this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_nameBox = new QComboBox(this);
    m_nameBox->setObjectName("serverFileName");
    m_nameBox->setEditable(true);
    // Typing a new string does not add it to the list; only the recent names given to the
    // constructor are offered.
    m_nameBox->setInsertPolicy(QComboBox::NoInsert);
    m_nameBox->addItems(recentNames);
    m_nameBox->setAccessibleName("Connection string");
    m_nameBox->setMinimumContentsLength(40);
    m_nameBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(m_nameBox);
    layout->addWidget(m_nameBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString ServerFileDialog::connectionString() const {
    // "  host:alias " gives "host:alias".
    return m_nameBox->currentText().trimmed();
}
