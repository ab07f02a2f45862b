#pragma once

#include <QDialog>

class QPlainTextEdit;

// The third-party components the program is built on and their licences, as shipped in the
// program's resources (the same text the Debian package installs as its copyright file).
class LicencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit LicencesDialog(QWidget* parent = nullptr);

    // The text shown: read from the resources, so it cannot drift from what is installed.
    static QString thirdPartyText();

private:
    QPlainTextEdit* m_text = nullptr;
};
