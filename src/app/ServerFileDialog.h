#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

// Asks for the connection string of a data file on a server ("host:/path/file.fdb",
// "host/port:/path/file.fdb" or "host:alias"), offering the ones chosen last. The login comes from
// the settings, never from here.
class ServerFileDialog : public QDialog {
    Q_OBJECT
public:
    ServerFileDialog(QWidget* parent, const QString& caption, const QStringList& recentNames);

    QComboBox* nameBox() const { return m_nameBox; }

    // What the operator wrote or picked, without surrounding blanks.
    QString connectionString() const;

private:
    QComboBox* m_nameBox = nullptr;
};
