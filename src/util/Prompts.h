#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;

// What a file dialog is asked to show.
struct FileDialogSpec {
    QString caption;
    QString directory;     // initial folder
    QString filter;        // Qt filter text, entries separated by ";;"
    QString defaultSuffix; // without the dot
    bool overwritePrompt = false;
    // A button of the program's own beside Open/Save and Cancel (such as "Server..."); none when
    // empty.
    QString extraButton = {};
};

// Answer of a file dialog: the chosen path and the filter entry that was selected.
struct FileDialogAnswer {
    QString path;
    int filterIndex = 0;
    // The extra button was pressed instead of a file being chosen; path is empty then.
    bool extraButtonChosen = false;
};

// Answer of a text prompt with an extra button.
struct TextPromptAnswer {
    QString text;
    bool extraButtonChosen = false;
};

// A question with several buttons, answered by the index of the chosen button.
struct ChoiceSpec {
    QString caption;
    QString text;
    QStringList buttons;
    int defaultButton = 0;
};

// Every modal question the program asks goes through this seam, so that tests can answer them.
// The real implementation shows Qt dialogs; tests script the answers.
class Prompts {
public:
    virtual ~Prompts() = default;

    // Message box with an error icon and one OK button.
    virtual void errorBox(const QString& text) = 0;
    // Yes/No confirmation; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // One-line text prompt; nullopt when cancelled.
    virtual std::optional<QString> textPrompt(const QString& caption, const QString& label,
                                              const QString& initial) = 0;
    // One-line text prompt with one more button beside OK and Cancel; nullopt when cancelled.
    // Prompts that cannot show the button ask the plain question.
    virtual std::optional<TextPromptAnswer> textPromptWithButton(const QString& caption, const QString& label,
                                                                 const QString& initial,
                                                                 const QString& extraButton) {
        (void)extraButton;
        const std::optional<QString> text = textPrompt(caption, label, initial);
        if (!text)
            return std::nullopt;
        return TextPromptAnswer{*text};
    }
    virtual std::optional<FileDialogAnswer> openFile(const FileDialogSpec& spec) = 0;
    virtual std::optional<FileDialogAnswer> saveFile(const FileDialogSpec& spec) = 0;
    // Button question; nullopt when closed without choosing.
    virtual std::optional<int> choose(const ChoiceSpec& spec) = 0;
    // Shows a dialog of the program's own modally and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};
