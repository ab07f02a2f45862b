#pragma once

#include "export/CsvExport.h"

#include <QDialog>

class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

// The question before Export to CSV: which readings go into the file. All of them, those of the
// range the chart shows, or one row per interval of a number of minutes.
class CsvExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CsvExportDialog(QWidget* parent = nullptr);

    QRadioButton* allButton() const { return m_allButton; }
    QRadioButton* rangeButton() const { return m_rangeButton; }
    QRadioButton* intervalButton() const { return m_intervalButton; }
    QSpinBox* minutesBox() const { return m_minutesBox; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    // What was chosen, the chart showing the range from `shownStart` to `shownEnd`.
    CsvExportChoice choice(double shownStart, double shownEnd) const;

private:
    QRadioButton* m_allButton = nullptr;
    QRadioButton* m_rangeButton = nullptr;
    QRadioButton* m_intervalButton = nullptr;
    QSpinBox* m_minutesBox = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
