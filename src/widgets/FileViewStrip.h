#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// A strip over a page's chart while the page reads or follows a data file: how far File > Open has
// come with a Cancel button, then, while the file is followed, what the page is doing. Hidden
// otherwise, so a page without a file looks as it always did.
class FileViewStrip : public QWidget {
    Q_OBJECT
public:
    explicit FileViewStrip(QWidget* parent = nullptr);

    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* stateLabel() const { return m_stateLabel; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The first read: percent done and the readings read so far.
    void showProgress(int percent, qint64 readings);
    // Following: the state in words; the strip stays until hideStrip.
    void showState(const QString& text, bool problem);
    void hideStrip();

signals:
    void cancelRequested();

private:
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_stateLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
