#pragma once

#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "Isql.h"
#include "util/KandeloError.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}


// The message of the KandeloError that body throws; "(nothing thrown)" when it throws none.
template <typename Body> QString thrownMessage(Body&& body) {
    try {
        body();
    } catch (const KandeloError& error) {
        return QString::fromUtf8(error.what());
    }
    return "(nothing thrown)";
}

// A temporary folder for data files, with the default credentials.
class DataFileTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    // A new data file with both tables, attached.
    std::unique_ptr<DbConnection> newDataFile(const QString& name);
    std::unique_ptr<DbConnection> connectTo(const QString& path);

    QTemporaryDir m_dir;
    DbCredentials m_credentials{"ORVANE", "quillbrow"};
};
