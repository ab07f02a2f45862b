#include "app/ExportFormatDialog.h"

#include "platform/Prompts.h"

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
    rbXlsx = new QRadioButton("Excel Workbook (*.xlsx)", this);
    rbXlsx->setObjectName("rbXlsx");
    rbXls = new QRadioButton("Excel 97-2003 Workbook (*.xls)", this);
    rbXls->setObjectName("rbXls");
    rbXlsx->setChecked(true);
    layout->addWidget(rbXlsx);
    layout->addWidget(rbXls);
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

WorkbookFormat ExportFormatDialog::chosenFormat(int result) const {
    return result == QDialog::Accepted && rbXls->isChecked() ? WorkbookFormat::Xls : WorkbookFormat::Xlsx;
}

WorkbookFormat askExportFormat(Prompts& prompts, QWidget* parent) {
    ExportFormatDialog dialog(parent);
    return dialog.chosenFormat(prompts.execDialog(dialog));
}
