#include "platform/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

void QtPrompts::errorBox(const QString& text) {
    QMessageBox::critical(m_parent, QApplication::applicationName(), text);
}

bool QtPrompts::confirm(const QString& text) {
    return QMessageBox::question(m_parent, QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::textPrompt(const QString& caption, const QString& label,
                                             const QString& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

namespace {
std::optional<FileDialogAnswer> runFileDialog(QWidget* parent, const FileDialogSpec& spec,
                                              QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, spec.caption, spec.directory, spec.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    if (mode == QFileDialog::AcceptSave && !spec.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogAnswer answer;
    answer.path = dialog.selectedFiles().first();
    answer.filterIndex = static_cast<int>(spec.filter.split(";;").indexOf(dialog.selectedNameFilter()));
    return answer;
}
} // namespace

std::optional<FileDialogAnswer> QtPrompts::openFile(const FileDialogSpec& spec) {
    return runFileDialog(m_parent, spec, QFileDialog::AcceptOpen);
}

std::optional<FileDialogAnswer> QtPrompts::saveFile(const FileDialogSpec& spec) {
    return runFileDialog(m_parent, spec, QFileDialog::AcceptSave);
}

std::optional<int> QtPrompts::choose(const ChoiceSpec& spec) {
    QMessageBox box(QMessageBox::Question, spec.caption, spec.text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> buttons;
    for (const QString& caption : spec.buttons)
        buttons.append(box.addButton(caption, QMessageBox::AcceptRole));
    if (spec.defaultButton >= 0 && spec.defaultButton < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[spec.defaultButton]));
    box.addButton(QMessageBox::Cancel);
    box.exec();
    int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    if (index < 0)
        return std::nullopt;
    return index;
}

int QtPrompts::execDialog(QDialog& dialog) {
    return dialog.exec();
}
