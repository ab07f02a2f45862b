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

    QProgressBar* m_bar = nullptr;
    QLabel* m_readingsLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    // The close box and Escape cancel, as the button does.
    void reject() override;

private:
    WorkProgress& m_progress;
};
