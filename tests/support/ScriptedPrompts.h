#pragma once

#include "util/Prompts.h"

#include <QDialog>
#include <deque>
#include <functional>

// Prompts answered by the test: every question takes the next scripted answer of its kind and
// is recorded; a question without an answer left is a cancel (and is recorded too).
class ScriptedPrompts final : public Prompts {
public:
    QStringList errors; // texts of the error boxes shown
    // Optional: called with every error box's text, to log it among other steps.
    std::function<void(const QString&)> onErrorBox;
    QStringList confirmations; // texts of the Yes/No questions asked
    QStringList textCaptions;  // captions of the text prompts shown
    std::vector<FileDialogSpec> fileDialogs;
    // Optional: called while a file dialog is shown, before its answer is taken.
    std::function<void(const FileDialogSpec&)> onFileDialog;
    // Optional: called while a Yes/No question is shown, before its answer is taken.
    std::function<void(const QString&)> onConfirm;
    std::vector<ChoiceSpec> choices;

    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> textAnswers;
    // For a text prompt with an extra button: true presses the button, false (or none left) takes
    // the next of textAnswers.
    std::deque<bool> textButtonPresses;
    std::deque<std::optional<FileDialogAnswer>> fileAnswers;
    std::deque<std::optional<int>> choiceAnswers;
    // Called with the dialog shown modally; returns its result code.
    std::deque<std::function<int(QDialog&)>> dialogAnswers;

    void errorBox(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> textPrompt(const QString& caption, const QString& label,
                                      const QString& initial) override;
    std::optional<TextPromptAnswer> textPromptWithButton(const QString& caption, const QString& label,
                                                         const QString& initial,
                                                         const QString& extraButton) override;
    std::optional<FileDialogAnswer> openFile(const FileDialogSpec& spec) override;
    std::optional<FileDialogAnswer> saveFile(const FileDialogSpec& spec) override;
    std::optional<int> choose(const ChoiceSpec& spec) override;
    int execDialog(QDialog& dialog) override;
};
