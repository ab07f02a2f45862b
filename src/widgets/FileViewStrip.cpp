/*
 * A horizontal strip holding a progress bar, a state label and a Cancel button. showProgress and
 * showState each show their own widgets and hide the others, and the strip starts hidden. Clicks
 * on Cancel are passed on as cancelRequested.
 */
#include "widgets/FileViewStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

FileViewStrip::FileViewStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("fileViewStrip");
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("openProgress");
    m_progressBar->setAccessibleName("Open progress");
    // The bar counts in percent, which showProgress passes straight in.
    m_progressBar->setRange(0, 100);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName("viewState");
    m_stateLabel->setTextFormat(Qt::PlainText);
    m_stateLabel->setAccessibleName("Viewing state");
    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setObjectName("openCancelButton");
    connect(m_cancelButton, &QPushButton::clicked, this, &FileViewStrip::cancelRequested);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_progressBar, 1);
    layout->addWidget(m_stateLabel, 1);
    layout->addWidget(m_cancelButton);
    hide();
}

void FileViewStrip::showProgress(int percent, qint64 readings) {
    // The count is grouped for the user's locale, for example 12,345 in English.
    const QString done = QLocale().toString(readings);
    m_progressBar->setValue(percent);
    m_progressBar->setFormat(QStringLiteral("%1% (%2 readings)").arg(percent).arg(done));
    // The accessible description repeats the bar's text, so assistive technology reads what is
    // drawn.
    m_progressBar->setAccessibleDescription(m_progressBar->format());
    m_progressBar->show();
    m_cancelButton->show();
    m_stateLabel->hide();
    show();
}

void FileViewStrip::showState(const QString& text, bool problem) {
    m_stateLabel->setText(text);
    m_stateLabel->setAccessibleDescription(text);
    // A problem is shown in bold red; otherwise an empty style sheet removes a red left from an
    // earlier problem.
    m_stateLabel->setStyleSheet(problem ? QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;")
                                        : QString());
    m_progressBar->hide();
    m_cancelButton->hide();
    m_stateLabel->show();
    show();
}

void FileViewStrip::hideStrip() {
    // Only the strip is hidden; its children keep whatever visibility the last showProgress or
    // showState gave them.
    hide();
}
