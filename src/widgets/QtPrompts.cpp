/*
 * Implements the Prompts interface with modal Qt dialogs parented to m_parent. Message boxes take
 * the application name as their title, and a cancelled or dismissed prompt is reported as
 * std::nullopt. Two prompts can carry one extra button named by the caller: addExtraButton places
 * it in the dialog's QDialogButtonBox and makes it end the dialog with kExtraButtonResult. The
 * caller checks for that result before it checks for the accepted and rejected results.
 */
#include "widgets/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

void QtPrompts::errorBox(const QString& text) {
    QMessageBox::critical(m_parent, QApplication::applicationName(), text);
}

// Only Yes counts as confirmation; No or closing the box gives false.
bool QtPrompts::confirm(const QString& text) {
    return QMessageBox::question(m_parent, QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::textPrompt(const QString& caption, const QString& label,
                                             const QString& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(m_parent, caption, label, QLineEdit::Normal, initial, &ok);
    // ok is false when the operator cancels, which is distinct from accepting empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

namespace {
// The result code of a dialog closed by its extra button.
const int kExtraButtonResult = 2;

// Puts a button into the dialog's own button row that closes it with kExtraButtonResult; false when
// the dialog has no such row.
bool addExtraButton(QDialog& dialog, const QString& caption) {
    // The button goes into the first QDialogButtonBox that findChild finds among the dialog's
    // descendants.
    auto* row = dialog.findChild<QDialogButtonBox*>();
    if (row == nullptr)
        return false;
    QPushButton* button = row->addButton(caption, QDialogButtonBox::ActionRole);
    // kExtraButtonResult is 2, apart from QDialog's Rejected (0) and Accepted (1), so the three
    // outcomes can be told apart.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kExtraButtonResult); });
    return true;
}
} // namespace

std::optional<TextPromptAnswer> QtPrompts::textPromptWithButton(const QString& caption, const QString& label,
                                                                const QString& initial,
                                                                const QString& extraButton) {
    // Qt's input dialog builds its buttons only when shown, too late for one of ours; this is the
    // same question with the row of buttons at hand.
    QDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(label, &dialog);
    auto* edit = new QLineEdit(initial, &dialog);
    prompt->setBuddy(edit);
    edit->setAccessibleName(label);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    auto* row = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(row, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(row, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(row);
    // The row was added to the dialog just above, so the extra button finds it here.
    addExtraButton(dialog, extraButton);
    const int result = dialog.exec();
    // The extra button returns an answer with empty text and its flag set, whatever was typed.
    if (result == kExtraButtonResult)
        return TextPromptAnswer{QString(), true};
    if (result != QDialog::Accepted)
        return std::nullopt;
    return TextPromptAnswer{edit->text()};
}

namespace {
std::optional<FileDialogAnswer> runFileDialog(QWidget* parent, const FileDialogSpec& spec,
                                              QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, spec.caption, spec.directory, spec.filter);
    // The desktop's own dialog takes no button of ours.
    if (!spec.extraButton.isEmpty()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        addExtraButton(dialog, spec.extraButton);
    }
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts any name, whether it exists or not.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    // Without overwritePrompt, saving over an existing file asks nothing.
    if (mode == QFileDialog::AcceptSave && !spec.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const int result = dialog.exec();
    if (result == kExtraButtonResult) {
        FileDialogAnswer answer;
        answer.extraButtonChosen = true;
        return answer;
    }
    // An accepted dialog with no selected file still counts as cancelled.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogAnswer answer;
    answer.path = dialog.selectedFiles().first();
    // Index of the chosen filter in spec.filter's ";;"-separated list: "Text (*.txt);;All (*)"
    // with "All (*)" chosen gives 1, and a filter not in the list gives -1.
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
    // An out-of-range defaultButton leaves the box's own default in place.
    if (spec.defaultButton >= 0 && spec.defaultButton < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[spec.defaultButton]));
    // Cancel is added after the list is built and is not in it, so clicking it gives index -1 and
    // nullopt.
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
