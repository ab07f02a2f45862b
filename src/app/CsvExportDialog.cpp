/*
 * Builds the Export to CSV question, and turns the checked button into a CsvExportChoice.
 */
#include "app/CsvExportDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kMinutesADay = 24 * 60;
} // namespace

CsvExportDialog::CsvExportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("CsvExportDialog");
    setWindowTitle("Export to CSV");
    auto* layout = new QVBoxLayout(this);

    m_allButton = new QRadioButton("All readings", this);
    m_allButton->setObjectName("allReadingsButton");
    // Radio buttons sharing a parent are auto-exclusive, so exactly one stays checked from here
    // on.
    m_allButton->setChecked(true);
    m_rangeButton = new QRadioButton("The range shown", this);
    m_rangeButton->setObjectName("rangeShownButton");
    m_intervalButton = new QRadioButton("One row every N minutes", this);
    m_intervalButton->setObjectName("intervalButton");
    layout->addWidget(m_allButton);
    layout->addWidget(m_rangeButton);
    layout->addWidget(m_intervalButton);

    auto* minutesRow = new QHBoxLayout;
    auto* minutesLabel = new QLabel("&N:", this);
    m_minutesBox = new QSpinBox(this);
    m_minutesBox->setObjectName("minutesBox");
    // The spin box allows from 1 minute up to 7 × 1440 = 10080 minutes, which is one week.
    m_minutesBox->setRange(1, 7 * kMinutesADay);
    m_minutesBox->setValue(10);
    m_minutesBox->setSuffix(" minutes");
    m_minutesBox->setAccessibleName("Minutes between rows");
    // The box starts disabled to match the unchecked interval button; the toggled connection below
    // keeps the two in step.
    m_minutesBox->setEnabled(false);
    minutesLabel->setBuddy(m_minutesBox);
    minutesRow->addSpacing(24);
    minutesRow->addWidget(minutesLabel);
    minutesRow->addWidget(m_minutesBox, 1);
    layout->addLayout(minutesRow);
    connect(m_intervalButton, &QRadioButton::toggled, m_minutesBox, &QSpinBox::setEnabled);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName("buttons");
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A default CsvExportChoice stands for all readings, so the All button needs no branch.
CsvExportChoice CsvExportDialog::choice(double shownStart, double shownEnd) const {
    CsvExportChoice chosen;
    if (m_rangeButton->isChecked()) {
        // The chart's shown range is copied as given; both bounds come from the caller.
        chosen.from = shownStart;
        chosen.to = shownEnd;
    } else if (m_intervalButton->isChecked()) {
        // Minutes become seconds, so the default of 10 gives 600.0.
        chosen.everySeconds = m_minutesBox->value() * 60.0;
    }
    return chosen;
}
