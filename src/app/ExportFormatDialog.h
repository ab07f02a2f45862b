#pragma once

#include "formats/WorkbookFormat.h"

#include <QDialog>

class Prompts;
class QPushButton;
class QRadioButton;

// The "Export To" question: the workbook format as two choices under a single OK button, the
// Office Open XML workbook chosen when the dialog opens.
class ExportFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportFormatDialog(QWidget* parent = nullptr);

    QRadioButton* xlsxButton() const { return m_xlsxButton; }
    QRadioButton* xlsButton() const { return m_xlsButton; }
    QPushButton* okButton() const { return m_okButton; }

    // The format for a dialog that ended with `result`: only OK with the second choice gives the
    // binary workbook; closing the dialog any other way keeps the default.
    WorkbookFormat chosenFormat(int result) const;

private:
    QRadioButton* m_xlsxButton = nullptr;
    QRadioButton* m_xlsButton = nullptr;
    QPushButton* m_okButton = nullptr;
};

// Asks the question modally through the prompts.
WorkbookFormat askExportFormat(Prompts& prompts, QWidget* parent);
