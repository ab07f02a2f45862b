#pragma once

#include "util/Prompts.h"

#include <cstdio>

// Prompts for a benchmark: nothing is asked of anybody; an open dialog answers with openPath
// (none when it is empty) and errors go to the standard error stream.
class BenchPrompts final : public Prompts {
public:
    explicit BenchPrompts(QString openPath = {}) : m_openPath(std::move(openPath)) {}
    void errorBox(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> textPrompt(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<FileDialogAnswer> openFile(const FileDialogSpec&) override {
        if (m_openPath.isEmpty())
            return std::nullopt;
        return FileDialogAnswer{m_openPath, 0};
    }
    std::optional<FileDialogAnswer> saveFile(const FileDialogSpec&) override { return {}; }
    std::optional<int> choose(const ChoiceSpec&) override { return {}; }
    int execDialog(QDialog&) override { return 0; }

private:
    QString m_openPath;
};
