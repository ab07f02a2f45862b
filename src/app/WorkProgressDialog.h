#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class WorkProgress;

// How far a long command is: a bar with its percentage, the readings done, and Cancel. It is not
// modal, so that the other pages stay in view and keep recording while it is shown.
class WorkProgressDialog : public QDialog {
    Q_OBJECT
public:
    WorkProgressDialog(QWidget* parent, const QString& caption, const WorkProgress& progress);

    // Reads the progress again; called by the command's timer.
    void refresh();

    QProgressBar* bar() const { return m_bar; }
    QLabel* readingsLabel() const { return m_readingsLabel; }
    QPushButton* cancelButton() const { return m_cancelButton; }

signals:
    // Cancel, the close box or Escape: the work is to stop. The dialog stays up until it has.
    void cancelRequested();

protected:
    void reject() override;

private:
    QProgressBar* m_bar = nullptr;
    QLabel* m_readingsLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    const WorkProgress& m_progress;
    bool m_cancelling = false;
};
