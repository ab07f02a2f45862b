/*
 * Builds the modal "Export To" question and turns the way it ended into a workbook format. The
 * constructor lays out a bold title, two radio buttons with the xlsx one checked, and an OK button
 * wired to accept. askExportFormat runs the dialog through the prompts and hands the exec result
 * to chosenFormat, which looks at the second button only when the result is Accepted.
 */
#include "app/ExportFormatDialog.h"

#include "util/Prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ExportFormatDialog::ExportFormatDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ExportFormatDialog");
    setWindowTitle("Kandelo");
    auto* layout = new QVBoxLayout(this);
    auto* instruction = new QLabel("Export To", this);
    QFont font = instruction->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    instruction->setFont(font);
    layout->addWidget(instruction);
    m_xlsxButton = new QRadioButton("Excel Workbook (*.xlsx)", this);
    m_xlsxButton->setObjectName("xlsxButton");
    m_xlsButton = new QRadioButton("Excel 97-2003 Workbook (*.xls)", this);
    m_xlsButton->setObjectName("xlsButton");
    // The two buttons share a parent, so Qt makes them exclusive; checking this one makes Xlsx the
    // answer when nothing is changed.
    m_xlsxButton->setChecked(true);
    layout->addWidget(m_xlsxButton);
    layout->addWidget(m_xlsButton);
    m_okButton = new QPushButton("OK", this);
    m_okButton->setObjectName("okButton");
    m_okButton->setDefault(true);
    layout->addWidget(m_okButton, 0, Qt::AlignRight);
    // OK is the only way to accept: Escape or the close button reject, and chosenFormat then
    // returns Xlsx whichever button is checked.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

WorkbookFormat ExportFormatDialog::chosenFormat(int result) const {
    return result == QDialog::Accepted && m_xlsButton->isChecked() ? WorkbookFormat::Xls
                                                                   : WorkbookFormat::Xlsx;
}

WorkbookFormat askExportFormat(Prompts& prompts, QWidget* parent) {
    ExportFormatDialog dialog(parent);
    return dialog.chosenFormat(prompts.execDialog(dialog));
}
