#pragma once

#include <QString>

// A workbook is written beside its target under a temporary name and moved over the target only
// when complete, so that a failed export leaves neither a partial file nor a damaged old one.
class TargetFile {
public:
    // Creates the temporary file; throws KandeloError when the target cannot be written.
    explicit TargetFile(const QString& targetPath);
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    const QString& targetPath() const { return m_target; }
    const QString& temporaryPath() const { return m_temporary; }
    // Replaces the target by the temporary file; throws KandeloError on failure.
    void commit();

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};

// The message of a failed write to `path`, with the system's reason.
QString cannotWriteMessage(const QString& path, int error);
