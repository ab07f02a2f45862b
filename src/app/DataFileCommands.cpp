// The main window's data-file commands: File > New and File > Open, and attaching a page to a file.
#include "app/TfrmMain.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "platform/BandChart.h"
#include "platform/Prompts.h"
#include "tester/TfamLampTester.h"
#include "util/IniFile.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <array>

void TfrmMain::New1Click() {
    for (;;) {
        const std::optional<QString> name = m_prompts.textPrompt("New File", "Enter Filename:", QString());
        if (!name || name->isEmpty())
            return;
        const QString path = m_docDataPath + "Data/" + *name + ".fdb";
        if (QFileInfo::exists(path)) {
            m_prompts.errorBox("The filename: " + path + " Exists\n\rPlease specify a new filename");
            continue;
        }
        CreateDataFile(path);
        OpenDataFile(path, true);
        m_currentFile = path;
        return;
    }
}

void TfrmMain::CreateDataFile(const QString& path) {
    const IniFile config(configFileName());
    DataFileFormat::CreateDataFile(path, DbCredentials::fromSettings(&config));
}

void TfrmMain::OpenDataFile(const QString& path, bool createTables) {
    TfamLampTester* T = activeTester();
    DbConnection* connection = T->EmbeddedConnection;
    if (connection->isConnected()) {
        T->ZTable1->close();
        T->ZQuery1->close();
        connection->disconnectDatabase();
    }
    const IniFile config(configFileName());
    connection->setDatabase(path);
    connection->setCredentials(DbCredentials::fromSettings(&config));
    connection->connectDatabase();
    if (createTables)
        DataFileFormat::createTables(*connection);
    T->ZTable1->setTableName(DataFileFormat::kSignalsTable);
    T->ZTable1->open();
    T->Chart1->setTitleText(path);
    T->Chart1->requestRepaint();
}

void TfrmMain::Open1Click() {
    FileDialogSpec dialog;
    dialog.caption = "Open";
    dialog.directory = m_docDataPath + "Data";
    dialog.filter = "Data File (*.fdb)";
    dialog.defaultSuffix = "fdb";
    const std::optional<FileDialogAnswer> answer = m_prompts.openFile(dialog);
    if (!answer)
        return;
    OpenDataFile(answer->path, false);
    m_currentFile = answer->path;
    TfamLampTester* T = activeTester();
    T->btnStart->setEnabled(false);
    loadRecordedFile(T);
}

void TfrmMain::loadRecordedFile(TfamLampTester* T) {
    BandChart* chart = T->Chart1;
    for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
        chart->clearSeries(lamp);
    if (!T->EmbeddedConnection->tableNames("LAMPS").isEmpty()) {
        T->ZQuery1->open();
        for (; !T->ZQuery1->eof(); T->ZQuery1->next()) {
            const int channel =
                T->ZQuery1->fieldIsNull("CHANNEL") ? 0 : T->ZQuery1->fieldAsInteger("CHANNEL");
            // The engine pads serial numbers to ten characters; the box shows them as typed.
            if (channel >= 1 && channel <= TfamLampTester::kLamps)
                T->edtSN(channel)->setText(T->ZQuery1->fieldAsText("SN").trimmed());
        }
        T->ZQuery1->close();
    }
    {
        DbTable* table = T->ZTable1;
        DbTable::ControlsDisabled quiet(*table);
        const int timeColumn = table->fieldIndex("SIGNAL_TIME");
        std::array<int, TfamLampTester::kLamps> valueColumns{};
        for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
            valueColumns[lamp - 1] = table->fieldIndex(QString("SIGNAL_%1").arg(lamp));
        QVector<double> xs;
        std::array<QVector<double>, TfamLampTester::kLamps> ys;
        // One pass over the rows; the chart takes each lamp's points in one go, and whatever was
        // read stays plotted if a row fails.
        const auto plot = qScopeGuard([&] {
            for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
                chart->appendPoints(lamp, xs, ys[lamp - 1]);
        });
        // To the end of the rows rather than to a count asked first: counting would read the
        // whole table once more.
        for (; !table->eof(); table->next()) {
            const double x = table->fieldAsDouble(timeColumn);
            for (int lamp = 0; lamp < TfamLampTester::kLamps; ++lamp)
                ys[lamp].append(table->fieldAsDouble(valueColumns[lamp]));
            xs.append(x);
        }
    }
    T->xMin = chart->minX(1);
    T->xMax = T->xMin + T->ViewWindow;
    chart->setTimeRange(T->xMin, T->xMax);
    chart->requestRepaint();
}
