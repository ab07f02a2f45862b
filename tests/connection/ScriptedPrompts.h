#pragma once

#include "platform/Prompts.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

// Prompts answered by the test: error boxes are recorded, a dialog is handed to the test's answer.
class ScriptedPrompts final : public Prompts {
public:
    QStringList errors;
    std::function<int(QDialog&)> answerDialog;
    std::function<void(const QString&)> onErrorBox; // optional: to log the box among other steps

    void errorBox(const QString& text) override {
        errors.append(text);
        if (onErrorBox)
            onErrorBox(text);
    }
    bool confirm(const QString&) override { throw std::logic_error("unexpected confirm"); }
    std::optional<QString> textPrompt(const QString&, const QString&, const QString&) override {
        throw std::logic_error("unexpected text prompt");
    }
    std::optional<FileDialogAnswer> openFile(const FileDialogSpec&) override {
        throw std::logic_error("unexpected open dialog");
    }
    std::optional<FileDialogAnswer> saveFile(const FileDialogSpec&) override {
        throw std::logic_error("unexpected save dialog");
    }
    std::optional<int> choose(const ChoiceSpec&) override { throw std::logic_error("unexpected choice"); }
    int execDialog(QDialog& dialog) override {
        if (!answerDialog)
            throw std::logic_error("unexpected dialog");
        return answerDialog(dialog);
    }
};
