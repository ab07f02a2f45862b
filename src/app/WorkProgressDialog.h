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
    WorkProgressDialog(QWidget* parent, const QString& caption, WorkProgress& progress);

    // Reads the progress again; called by the command's timer.
    void refresh();

    QProgressBar* bar() const { return m_bar; }
    QLabel* readingsLabel() const { return m_readingsLabel; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    // The close box and Escape cancel, as the button does.
    void reject() override;

private:
    QProgressBar* m_bar = nullptr;
    QLabel* m_readingsLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    WorkProgress& m_progress;
};
