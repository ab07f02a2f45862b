/*
 * Shows a long command's progress, read from a WorkProgress held by reference, so the progress
 * must outlive the dialog. refresh reads done and total into the bar and label. Cancel, the close
 * box or Escape all go through reject, which flags cancelling, emits cancelRequested and leaves
 * the dialog open.
 */
#include "app/WorkProgressDialog.h"

#include "util/WorkProgress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

WorkProgressDialog::WorkProgressDialog(QWidget* parent, const QString& caption, const WorkProgress& progress)
    : QDialog(parent), m_progress(progress) {
    setObjectName(QStringLiteral("workProgressDialog"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("workProgressBar"));
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_bar);
    m_readingsLabel = new QLabel(this);
    m_readingsLabel->setObjectName(QStringLiteral("workReadingsLabel"));
    m_readingsLabel->setAccessibleName(QStringLiteral("Readings done"));
    layout->addWidget(m_readingsLabel);
    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setObjectName(QStringLiteral("workCancelButton"));
    m_cancelButton->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &WorkProgressDialog::reject);
    layout->addWidget(buttons);
    refresh();
}

void WorkProgressDialog::refresh() {
    const qint64 total = m_progress.total();
    const qint64 done = m_progress.done();
    const QLocale locale;
    if (total > 0) {
        m_bar->setRange(0, 100);
        // The percentage is done*100/total in integer arithmetic, clamped to 0..100, e.g. 37 of
        // 120 gives 30. The label shows done capped at total.
        m_bar->setValue(int(std::clamp<qint64>(done * 100 / total, 0, 100)));
        m_readingsLabel->setText(
            tr("%1 of %2 readings").arg(locale.toString(qMin(done, total)), locale.toString(total)));
    } else {
        // With no known total the bar stays at 0 and the label gives only the count done.
        m_bar->setValue(0);
        m_readingsLabel->setText(tr("%1 readings").arg(locale.toString(done)));
    }
    // Once cancelling, every later refresh keeps Cancel disabled and replaces the label, whatever
    // the counts.
    if (m_cancelling) {
        m_cancelButton->setEnabled(false);
        m_readingsLabel->setText(tr("Cancelling ..."));
    }
}

void WorkProgressDialog::reject() {
    // The dialog stays up until the work has stopped: its end closes it.
    m_cancelling = true;
    emit cancelRequested();
    refresh();
}
