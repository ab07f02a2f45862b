/*
 * Declares the Qt implementation of the Prompts interface, which holds only the widget its dialogs
 * are parented to; that parent can be set at construction or changed later.
 */
#pragma once

#include "util/Prompts.h"

class QWidget;

// The prompts as the operator meets them: Qt's message boxes and dialogs.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    // Affects only prompts opened after the call; dialogs already open keep their parent.
    void setParent(QWidget* parent) { m_parent = parent; }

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

private:
    // May be null, in which case the dialogs have no parent.
    QWidget* m_parent;
};
