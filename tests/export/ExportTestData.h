#pragma once

#include "export/ExportSources.h"

#include <optional>

// Readings made up on the fly, so that a million of them need no memory: the first rows carry
// values that probe every way a number can be stored, one value is NULL.
class GeneratedReadings : public ReadingsSource {
public:
    explicit GeneratedReadings(long long count) : m_count(count) {}

    static std::optional<double> value(long long index, int column);
    static QStringList names();

    QStringList columnNames() const override { return names(); }
    bool next(std::vector<std::optional<double>>& values) override;

private:
    long long m_count;
    long long m_next = 0;
};

// Readings that fail after a few rows, as a broken data file would.
class FailingReadings : public GeneratedReadings {
public:
    FailingReadings() : GeneratedReadings(1000) {}
    bool next(std::vector<std::optional<double>>& values) override;

private:
    int m_delivered = 0;
};

// The lamps of `runs` test runs, five a run, with padded serial numbers, one NULL and one
// serial number outside Latin-1.
std::vector<QStringList> lampsOfRuns(int runs);
// Many long serial numbers, so that the shared strings need several records.
std::vector<QStringList> manyLongLamps(int count);
QStringList lampColumnNames();
