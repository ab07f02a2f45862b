/*
 * Drives the main window's Export and Save As commands from start to finish, with every dialog
 * answered from queues in ScriptedPrompts. Each fixture gets a fresh program folder, and the test
 * data files are written through a real database connection. A command is started through its
 * action, and the test waits until its background work ends. Then the written workbook is read
 * back with workbookMatches, and the status panel, the command actions, the cursor and the page's
 * open tables are checked. Export asks for a data file and then a format, while Save As writes the
 * active page's file to the chosen path.
 */
#include "DataFiles.h"
#include "ExportTestData.h"
#include "Isql.h"
#include "ScriptedPrompts.h"
#include "WorkbookReadBack.h"

#include "app/ExportFormatDialog.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "datafile/DbTableModel.h"
#include "session/TesterSession.h"
#include "widgets/HtmlStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the exact HTML the status panel holds for a message, so whole panel texts can be
// compared.
QString status(const QString& text) {
    return R"(<p align="left"><B><I><FONT SIZE="12" COLOR="clBlack">)" + text + "</FONT></i></b></p>";
}

// The readings the test data files hold: values a double keeps exactly, as the engine's
// conversions must, and one NULL.
std::optional<double> readingValue(long long index, int column) {
    // Reading 3 is the only one whose column 4 has no value.
    if (index == 3 && column == 4)
        return std::nullopt;
    if (column == 0)
        return 46000.0 + double(index) / 64.0;
    // Halves from -100.0 to 1899.5, which fit DECIMAL(5,1). For example, index 1 and column 2 give
    // (37 + 202) % 4000 = 239, so 119.5 - 100 = 19.5.
    return double((index * 37 + column * 101) % 4000) / 2.0 - 100.0;
}

// Gives workbookMatches the reading count, the lamps and the format's per-sheet record limit, with
// readingValue as the source of every expected cell.
ExpectedExport expectedWorkbook(long long readings, int runs, WorkbookFormat format) {
    // The SN column pads serial numbers with blanks; the workbook holds them as typed.
    std::vector<QStringList> lamps = lampsOfRuns(runs);
    for (QStringList& lamp : lamps)
        lamp[1] = lamp[1].trimmed();
    ExpectedExport expected{readings, lamps, perSheetRecordLimit(format)};
    expected.readingValue = readingValue;
    return expected;
}

// Appends rows to a table in one statement (each row a commit would make the fixtures slow),
// the values bound as texts the engine converts to the column types.
void insertRows(DbConnection& connection, const QString& table, const QStringList& columnTypes,
                const std::vector<QStringList>& rows) {
    // With no rows there would be no SELECT after the table name, which is not a valid statement.
    if (rows.empty())
        return;
    QStringList casts;
    for (const QString& type : columnTypes)
        casts << "CAST(? AS " + type + ")";
    // RDB$DATABASE has one row, so each SELECT yields exactly one row of casted parameters.
    const QString select = "SELECT " + casts.join(", ") + " FROM RDB$DATABASE";
    QStringList selects;
    QStringList values;
    for (const QStringList& row : rows) {
        selects << select;
        values << row;
    }
    // UNION ALL keeps identical rows that UNION would merge. For two rows of three columns the
    // statement holds two SELECTs and binds six values, row by row.
    connection.executeDirect("INSERT INTO " + table + " " + selects.join(" UNION ALL "), values);
}

// Creates a data file holding `readings` readings and the lamps of `runs` runs, and lets it go.
void makeDataFile(const QString& path, long long readings, int runs) {
    // The unique_ptr still destroys the connection object after the disconnect below.
    const std::unique_ptr<DbConnection> attached = createAttachedDataFile(path);
    DbConnection& connection = *attached;
    std::vector<QStringList> rows;
    for (long long index = 0; index < readings; ++index) {
        QStringList values;
        for (int column = 0; column < 6; ++column) {
            const std::optional<double> value = readingValue(index, column);
            // Seventeen significant digits are enough to read back the same double. The reading
            // without a value is sent as an empty text.
            values << (value ? QString::number(*value, 'g', 17) : QString());
        }
        rows.push_back(values);
    }
    const QString decimal = "DECIMAL(5,1)";
    // Six types, one for each column the loop above fills: the first reading is a double and the
    // rest are DECIMAL(5,1).
    insertRows(connection, "SIGNALS", {"DOUBLE PRECISION", decimal, decimal, decimal, decimal, decimal},
               rows);
    std::vector<QStringList> lamps;
    for (const QStringList& lamp : lampsOfRuns(runs))
        lamps.push_back(lamp + QStringList{"Hg"});
    insertRows(connection, "LAMPS (CHANNEL, SN, TYPE)", {"INTEGER", "CHAR(10)", "CHAR(10)"}, lamps);
    connection.disconnectDatabase();
}

// Answers the "Export To" question as the operator would: a choice, then OK or the close box.
std::function<int(QDialog&)> answerFormat(bool xls, bool ok) {
    // Picks the format's radio button before OK or reject. It returns the dialog's result so the
    // scripted prompt reports what exec would have returned.
    return [=](QDialog& dialog) {
        auto& question = dynamic_cast<ExportFormatDialog&>(dialog);
        (xls ? question.xlsButton() : question.xlsxButton())->click();
        if (ok)
            question.okButton()->click();
        else
            question.reject();
        return question.result();
    };
}

QString errorsOf(const ScriptedPrompts& prompts) {
    return prompts.errors.join('\n');
}

// The main window in a program folder of its own, without instruments.
class WorkbookCommands : public testing::Test {
protected:
    // Each fixture sets the same XDG folder again, because the static directory is made once.
    WorkbookCommands() {
        // The desktop registration runs helpers that outlive a quick test and write below this
        // folder; one folder for the whole run keeps them away from the program folders.
        static const QTemporaryDir xdgHome;
        qputenv("XDG_DATA_HOME", xdgHome.path().toLocal8Bit());
        // The window is given a program path inside the temporary folder; the tests expect the
        // Data and XLS folders directly in that folder. Every question the window asks goes to
        // prompts.
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts);
    }
    QString dataPath(const QString& name) const { return dir.filePath("Data/" + name); }
    QString xlsPath(const QString& name) const { return dir.filePath("XLS/" + name); }
    // Lists folders as well as files, so a folder made at a target's name counts as an entry.
    QStringList xlsFolder() const {
        return QDir(dir.filePath("XLS")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    void openOnActivePage(const QString& path) {
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        window->openAction()->trigger();
    }
    // When no format answer is given, none is queued; the tests that do this expect an xlsx
    // workbook.
    void exportFile(const QString& path, std::function<int(QDialog&)> formatAnswer = nullptr) {
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        if (formatAnswer)
            prompts.dialogAnswers.push_back(std::move(formatAnswer));
        window->exportAction()->trigger();
        waitForTheCommand();
    }
    void saveAs(const QString& path) {
        // Refreshes the file menu first, so the enabled check sees the state for the active page's
        // current file.
        window->updateFileMenu();
        ASSERT_TRUE(window->saveAsAction()->isEnabled());
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        window->saveAsAction()->trigger();
        waitForTheCommand();
    }
    // The command's work runs in the background; what it did is looked at once it has ended.
    void waitForTheCommand() {
        // Processes events while it waits, for at most 600000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->longCommandRunning(); }, 600000));
    }
    // The commands are back and the hourglass is gone, however the command ended.
    testing::AssertionResult commandsBack() const {
        // The six actions a running command turns off.
        for (QAction* command :
             {window->communicationAction(), window->newAction(), window->openAction(),
              window->saveAsAction(), window->exportAction(), window->exportTemplateAction()}) {
            if (!command->isEnabled())
                return testing::AssertionFailure() << command->objectName().toStdString() << " is off";
        }
        if (!window->activeTester()->viewWindowList()->isEnabled())
            return testing::AssertionFailure() << "the page's lists are off";
        // Any override cursor left on the stack fails, not only the hourglass.
        if (QGuiApplication::overrideCursor())
            return testing::AssertionFailure()
                   << "a cursor of shape " << QGuiApplication::overrideCursor()->shape() << " is still shown";
        return testing::AssertionSuccess();
    }
    QString panelText() const { return window->statusBar()->panelText(); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

// Nothing is queued, so both file dialogs go unanswered. The test then checks what each dialog was
// asked to show, and that nothing changed.
TEST_F(WorkbookCommands, CancelledDialogsChangeNothing) {
    const QString before = panelText();
    window->exportAction()->trigger();
    window->saveAsAction()->trigger();
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    const FileDialogSpec& open = prompts.fileDialogs[0];
    EXPECT_EQ(open.directory, dir.filePath("Data"));
    EXPECT_EQ(open.filter, "Data File (*.fdb)");
    EXPECT_EQ(open.defaultSuffix, "fdb");
    const FileDialogSpec& save = prompts.fileDialogs[1];
    EXPECT_EQ(save.directory, dir.filePath("XLS"));
    EXPECT_EQ(save.filter, "Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls)");
    EXPECT_EQ(save.defaultSuffix, "xlsx");
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_EQ(panelText(), before);
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(xlsFolder().isEmpty());
    EXPECT_TRUE(commandsBack());
}

struct FormatAnswerCase {
    const char* name;
    bool scripted; // false: the dialog is closed without anything chosen
    bool chooseXls;
    bool ok;
    WorkbookFormat expected;
};

class ExportFormatAnswer : public WorkbookCommands, public testing::WithParamInterface<FormatAnswerCase> {};

TEST_P(ExportFormatAnswer, WritesTheChosenFormatFromAConnectionOfItsOwn) {
    const FormatAnswerCase& c = GetParam();
    makeDataFile(dataPath("run7.fdb"), 40, 2);
    struct Seen {
        QString title, instruction, panel;
        QStringList choices;
        bool xlsxFirst = false, exportOff = false, hourglass = false;
    } seen;
    // Runs while the export is under way and records how the dialog and the window look at that
    // moment. It then answers through answerFormat, or rejects without touching anything.
    auto answer = [&, inner = answerFormat(c.chooseXls, c.ok)](QDialog& dialog) {
        auto& question = dynamic_cast<ExportFormatDialog&>(dialog);
        seen.title = question.windowTitle();
        // The texts of all labels are joined, so the instruction must be the dialog's only label
        // text.
        for (QLabel* label : question.findChildren<QLabel*>())
            seen.instruction += label->text();
        seen.choices = {question.xlsxButton()->text(), question.xlsButton()->text()};
        seen.xlsxFirst = question.xlsxButton()->isChecked() && !question.xlsButton()->isChecked();
        seen.panel = panelText();
        seen.exportOff = !window->exportAction()->isEnabled() && !window->newAction()->isEnabled();
        seen.hourglass =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return c.scripted ? inner(dialog) : int(QDialog::Rejected);
    };
    exportFile(dataPath("run7.fdb"), answer);

    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    EXPECT_EQ(seen.title, "Kandelo");
    EXPECT_EQ(seen.instruction, "Export To");
    EXPECT_EQ(seen.choices, (QStringList{"Excel Workbook (*.xlsx)", "Excel 97-2003 Workbook (*.xls)"}));
    EXPECT_TRUE(seen.xlsxFirst);
    EXPECT_EQ(seen.panel, status("Exporting, please wait ..."));
    EXPECT_TRUE(seen.exportOff);
    EXPECT_TRUE(seen.hourglass);

    // The workbook is named after the data file with the extension of the format expected, and the
    // XLS folder holds nothing else.
    const QString target = xlsPath("run7" + workbookExtension(c.expected));
    EXPECT_EQ(xlsFolder(), QStringList{QFileInfo(target).fileName()});
    EXPECT_TRUE(workbookMatches(c.expected, target, expectedWorkbook(40, 2, c.expected)));
    EXPECT_EQ(panelText(), status("Export completed ..."));
    EXPECT_TRUE(commandsBack());
    // The export's connection is gone: another process may open the file.
    EXPECT_EQ(isql(dataPath("run7.fdb"), "SELECT COUNT(*) FROM SIGNALS;"), QStringList{"40"});
}

// Only OK with xls chosen writes xls. Closing the dialog, even after choosing xls, falls back to
// xlsx.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExportFormatAnswer,
    testing::Values(FormatAnswerCase{"ok_with_xls", true, true, true, WorkbookFormat::Xls},
                    FormatAnswerCase{"ok_with_xlsx", true, false, true, WorkbookFormat::Xlsx},
                    FormatAnswerCase{"closed_with_xls_chosen", true, true, false, WorkbookFormat::Xlsx},
                    FormatAnswerCase{"closed_untouched", false, false, false, WorkbookFormat::Xlsx}),
    [](const testing::TestParamInfo<FormatAnswerCase>& info) { return std::string(info.param.name); });

// Page 0 holds run1 and page 1 holds run2. Switching back to tab 0 makes run1 the active page's
// file.
TEST_F(WorkbookCommands, ExportRefusesOnlyTheActivePagesFileAsThePageNamesIt) {
    makeDataFile(dataPath("run1.fdb"), 20, 1);
    makeDataFile(dataPath("run2.fdb"), 0, 2);
    openOnActivePage(dataPath("run1.fdb"));
    window->addTester();
    openOnActivePage(dataPath("run2.fdb"));
    window->tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    const QString before = panelText();

    exportFile(dataPath("run1.fdb"), answerFormat(true, true));
    EXPECT_EQ(prompts.errors, QStringList{"The filename: " + dataPath("run1.fdb") +
                                          " is in use\n\rPlease select a different filename"});
    // The queued format answer is left unused, which shows the refusal came before the format
    // question.
    EXPECT_EQ(prompts.dialogAnswers.size(), 1u) << "no format question after the refusal";
    EXPECT_EQ(panelText(), before);
    EXPECT_TRUE(xlsFolder().isEmpty());
    EXPECT_TRUE(commandsBack());
    // Clearing here keeps the unused answer from being taken by the next export's question.
    prompts.errors.clear();
    prompts.dialogAnswers.clear();

    // The same file under another spelling, and the file another page has open.
    exportFile(dir.path() + "/Data/./run1.fdb");
    exportFile(dataPath("run2.fdb"));
    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xlsx, xlsPath("run1.xlsx"),
                                expectedWorkbook(20, 1, WorkbookFormat::Xlsx)));
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xlsx, xlsPath("run2.xlsx"),
                                expectedWorkbook(0, 2, WorkbookFormat::Xlsx)));
    // Both pages keep their connections and tables open, so the exports did not take or close
    // them.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_TRUE(window->tester(n)->session().connection()->isConnected());
        EXPECT_TRUE(window->tester(n)->session().signalsTable()->isOpen());
    }
}

TEST_F(WorkbookCommands, ExportNamesTheWorkbookAfterTheDataFileAndReplacesAnOldOne) {
    makeDataFile(dataPath("a.b.fdb"), 5, 1);
    makeDataFile(dataPath("noext"), 0, 0);
    {
        // A plain-text file at the target name is replaced, and no confirmation is asked for.
        QFile old(xlsPath("a.b.xls"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an old workbook");
    }
    exportFile(dataPath("a.b.fdb"), answerFormat(true, true));
    // A data file without an extension just gains ".xlsx".
    exportFile(dataPath("noext"));
    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    EXPECT_TRUE(prompts.confirmations.isEmpty());
    EXPECT_EQ(xlsFolder(), (QStringList{"a.b.xls", "noext.xlsx"}));
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xls, xlsPath("a.b.xls"),
                                expectedWorkbook(5, 1, WorkbookFormat::Xls)));
    // An empty data file still gives a workbook: one empty sheet.
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xlsx, xlsPath("noext.xlsx"),
                                expectedWorkbook(0, 0, WorkbookFormat::Xlsx)));
}

struct ExportFailureCase {
    const char* name;
    // Runs after any valid data file is made and before the export, so it can remove or block
    // folders around it.
    std::function<void(const QTemporaryDir&)> arrange;
    const char* source;    // in the Data folder
    bool validDataFile;    // whether the source opens as a data file
    const char* inMessage; // a target path in the XLS folder the message names, if any
};

class ExportFailure : public WorkbookCommands, public testing::WithParamInterface<ExportFailureCase> {};

TEST_P(ExportFailure, SaysSoAndGivesEverythingBack) {
    const ExportFailureCase& c = GetParam();
    if (c.validDataFile)
        makeDataFile(dataPath(c.source), 30, 1);
    c.arrange(dir);
    // The snapshot is taken after arrange, so a folder it made at the target counts as already
    // there.
    const QStringList before = xlsFolder();

    exportFile(dataPath(c.source), answerFormat(false, true));
    ASSERT_EQ(prompts.errors.size(), 1) << errorsOf(prompts).toStdString();
    EXPECT_FALSE(prompts.errors[0].isEmpty());
    // Cases with no target path to name skip this check.
    if (*c.inMessage) {
        EXPECT_TRUE(prompts.errors[0].contains(xlsPath(c.inMessage))) << prompts.errors[0].toStdString();
    }
    EXPECT_EQ(panelText(), status("Export failed ..."));
    EXPECT_TRUE(commandsBack());
    EXPECT_EQ(xlsFolder(), before) << "nothing written";
    if (c.validDataFile) {
        // The data file is still whole and released, since a separate isql process can read all 30
        // readings.
        EXPECT_EQ(isql(dataPath(c.source), "SELECT COUNT(*) FROM SIGNALS;"), QStringList{"30"});
    }
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The four cases are: the XLS folder removed, a folder standing at the target name, a data file
// that does not exist, and a text file with an .fdb name.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExportFailure,
    testing::Values(
        ExportFailureCase{
            "xls_folder_missing",
            [](const QTemporaryDir& d) { ASSERT_TRUE(QDir(d.filePath("XLS")).removeRecursively()); },
            "run1.fdb", true, "run1.xlsx"},
        // The target taken by something that cannot be replaced, as a file locked by another program.
        ExportFailureCase{"target_locked",
                          [](const QTemporaryDir& d) { ASSERT_TRUE(QDir(d.path()).mkpath("XLS/run1.xlsx")); },
                          "run1.fdb", true, "run1.xlsx"},
        ExportFailureCase{"data_file_missing", [](const QTemporaryDir&) {}, "typed.fdb", false, ""},
        ExportFailureCase{
            "not_a_data_file",
            [](const QTemporaryDir& d) { writeFile(d.filePath("Data/notes.fdb"), "plain text"); },
            "notes.fdb", false, ""}),
    [](const testing::TestParamInfo<ExportFailureCase>& info) { return std::string(info.param.name); });

struct SaveAsCase {
    const char* name;
    const char* chosen; // in the out folder
    long long readings;
    int runs;
    WorkbookFormat written;
};

class SaveAs : public WorkbookCommands, public testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAs, WritesThePagesFileWhereTheDialogSays) {
    const SaveAsCase& c = GetParam();
    makeDataFile(dataPath("source.fdb"), c.readings, c.runs);
    openOnActivePage(dataPath("source.fdb"));
    TesterPage* page = window->activeTester();
    // Counts grid resets during the save, which the check below expects to be zero.
    QSignalSpy reset(page->gridModel(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const QString before = panelText();

    const QString target = dir.filePath(QString("out/") + c.chosen);
    saveAs(target);
    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    // The reader goes by the extension: a copy under the written format's own tells it which.
    const QString readable = dir.filePath("readback" + workbookExtension(c.written));
    ASSERT_TRUE(QFile::copy(target, readable));
    EXPECT_TRUE(workbookMatches(c.written, readable, expectedWorkbook(c.readings, c.runs, c.written)));
    // Only the chosen name is written, with no other file left beside it.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList{c.chosen});
    // Save As never writes into the XLS folder.
    EXPECT_TRUE(xlsFolder().isEmpty());
    // Unlike Export, Save As leaves the status panel as it was.
    EXPECT_EQ(panelText(), before);
    EXPECT_TRUE(commandsBack());
    EXPECT_TRUE(page->session().signalsTable()->isOpen());
    EXPECT_FALSE(page->session().signalsTable()->controlsDisabled());
    EXPECT_EQ(reset.count(), 0) << "the walk reads through a connection of its own; the grid stays";
    EXPECT_FALSE(page->session().lampsQuery()->isOpen());
}

// The format follows only the extension: "RUN.XLS" and "readings.Xls" give xls, while "run.dat"
// gives xlsx.
INSTANTIATE_TEST_SUITE_P(
    Choices, SaveAs,
    testing::Values(SaveAsCase{"xlsx", "run.xlsx", 40, 2, WorkbookFormat::Xlsx},
                    SaveAsCase{"xls_in_capitals", "RUN.XLS", 40, 2, WorkbookFormat::Xls},
                    SaveAsCase{"empty_data_file", "empty.xls", 0, 0, WorkbookFormat::Xls},
                    SaveAsCase{"lamps_only", "lamps.xlsx", 0, 2, WorkbookFormat::Xlsx},
                    SaveAsCase{"readings_only", "readings.Xls", 25, 0, WorkbookFormat::Xls},
                    SaveAsCase{"other_extension", "run.dat", 25, 1, WorkbookFormat::Xlsx}),
    [](const testing::TestParamInfo<SaveAsCase>& info) { return std::string(info.param.name); });

TEST_F(WorkbookCommands, SaveAsLeavesThePageAloneAfterAnErrorAndWorksAgain) {
    makeDataFile(dataPath("source.fdb"), 12, 1);
    openOnActivePage(dataPath("source.fdb"));
    TesterPage* page = window->activeTester();
    // A folder at the first target's name blocks it, and the second target lies in a folder that
    // does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out/taken.xlsx"));
    const QStringList targets{dir.filePath("out/taken.xlsx"), dir.filePath("out/missing/run.xls")};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        prompts.errors.clear();
        saveAs(target);
        ASSERT_EQ(prompts.errors.size(), 1);
        // Each failure gives exactly one error, and that error names the path that was chosen.
        EXPECT_TRUE(prompts.errors[0].contains(target)) << prompts.errors[0].toStdString();
        EXPECT_TRUE(commandsBack());
        EXPECT_TRUE(page->session().signalsTable()->isOpen());
        EXPECT_FALSE(page->session().signalsTable()->controlsDisabled());
        EXPECT_FALSE(page->session().lampsQuery()->isOpen());
    }
    // Neither failed attempt left anything next to the folder made beforehand.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"taken.xlsx"});

    prompts.errors.clear();
    // After two failures, the same page still saves a complete workbook.
    saveAs(dir.filePath("out/good.xlsx"));
    ASSERT_TRUE(prompts.errors.isEmpty()) << errorsOf(prompts).toStdString();
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xlsx, dir.filePath("out/good.xlsx"),
                                expectedWorkbook(12, 1, WorkbookFormat::Xlsx)));
}

} // namespace
