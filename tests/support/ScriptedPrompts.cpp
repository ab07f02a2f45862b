#include "ScriptedPrompts.h"

namespace {
template <typename T> T takeOr(std::deque<T>& answers, T fallback) {
    if (answers.empty())
        return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}
} // namespace

void ScriptedPrompts::errorBox(const QString& text) {
    errors.append(text);
    if (onErrorBox)
        onErrorBox(text);
}

bool ScriptedPrompts::confirm(const QString& text) {
    confirmations.append(text);
    if (onConfirm)
        onConfirm(text);
    return takeOr(confirmAnswers, false);
}

std::optional<QString> ScriptedPrompts::textPrompt(const QString& caption, const QString&, const QString&) {
    textCaptions.append(caption);
    return takeOr<std::optional<QString>>(textAnswers, std::nullopt);
}

std::optional<TextPromptAnswer> ScriptedPrompts::textPromptWithButton(const QString& caption, const QString&,
                                                                      const QString&, const QString&) {
    textCaptions.append(caption);
    if (takeOr(textButtonPresses, false))
        return TextPromptAnswer{QString(), true};
    const std::optional<QString> text = takeOr<std::optional<QString>>(textAnswers, std::nullopt);
    if (!text)
        return std::nullopt;
    return TextPromptAnswer{*text};
}

std::optional<FileDialogAnswer> ScriptedPrompts::openFile(const FileDialogSpec& spec) {
    fileDialogs.push_back(spec);
    if (onFileDialog)
        onFileDialog(spec);
    return takeOr<std::optional<FileDialogAnswer>>(fileAnswers, std::nullopt);
}

std::optional<FileDialogAnswer> ScriptedPrompts::saveFile(const FileDialogSpec& spec) {
    fileDialogs.push_back(spec);
    if (onFileDialog)
        onFileDialog(spec);
    return takeOr<std::optional<FileDialogAnswer>>(fileAnswers, std::nullopt);
}

std::optional<int> ScriptedPrompts::choose(const ChoiceSpec& spec) {
    choices.push_back(spec);
    return takeOr<std::optional<int>>(choiceAnswers, std::nullopt);
}

int ScriptedPrompts::execDialog(QDialog& dialog) {
    auto answer = takeOr<std::function<int(QDialog&)>>(dialogAnswers, nullptr);
    return answer ? answer(dialog) : QDialog::Rejected;
}
