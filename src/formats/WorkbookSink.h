#pragma once

#include <QString>

// Receives the cells of a workbook as they are produced and writes them in one format.
// Rows and columns count from 0. Within a sheet, rows arrive in ascending order (cells of one
// row in any column order); a writer may refuse a row above one already written, so the layout
// produces every sheet in a single top-down pass. An empty text leaves the cell empty.
class WorkbookSink {
public:
    virtual ~WorkbookSink() = default;

    virtual void setText(int row, int column, const QString& text) = 0;
    virtual void setNumber(int row, int column, double value) = 0;
    // Appends an empty sheet after the existing ones; it becomes the current and the active sheet.
    virtual void addSheet() = 0;
    // Writes the file. The target is replaced only when the whole workbook was written.
    virtual void save() = 0;
};
