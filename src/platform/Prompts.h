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
};

// Answer of a file dialog: the chosen path and the filter entry that was selected.
struct FileDialogAnswer {
    QString path;
    int filterIndex = 0;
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
    virtual std::optional<FileDialogAnswer> openFile(const FileDialogSpec& spec) = 0;
    virtual std::optional<FileDialogAnswer> saveFile(const FileDialogSpec& spec) = 0;
    // Button question; nullopt when closed without choosing.
    virtual std::optional<int> choose(const ChoiceSpec& spec) = 0;
    // Shows a dialog of the program's own modally and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};
