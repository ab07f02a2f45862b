/*
 * Tests the command that exports the current page to a spreadsheet template. The fixture copies
 * the xlsx chart template into a temporary program folder and builds a fresh TemplateReport.
 * MemoryPage serves data sets from memory and counts how often its lamps query is opened and
 * closed. CommandPrompts plays back scripted dialog answers and records what was asked. Each test
 * calls run, which builds the command with a fixed date, a switchable spreadsheet check and an
 * opener that only records paths, then checks the dialog, the cursor, the written workbook and the
 * query calls.
 */
#include "app/TemplateReportCommand.h"
#include "ReportTestSupport.h"
#include "report/DerivedReportSets.h"
#include "report/PageReportSource.h"
#include "report/SpreadsheetApplication.h"
#include "report/TemplateReport.h"
#include "util/KandeloError.h"
#include "util/Prompts.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A tester page holding its data in memory, counting how its lamps query is opened and closed.
class MemoryPage final : public ReportPage {
public:
    MemoryDataSet table = readings(12);
    MemoryDataSet query = lamps(5);
    PageReportSource sets{table, query};
    // The digest is built from the same count of 12 readings as the table, so derived and plain
    // sets describe the same data.
    DerivedReportSets derived{[] { return readingsDigest(12); }, [] { return LifeReportSets::FileLife{}; }};
    int opened = 0, closed = 0;

    // Derived sets win over the page's own sets; the page's sets are used only when the derived
    // lookup returns null.
    ReportDataSet* dataSet(const QString& name) override {
        ReportDataSet* set = derived.dataSet(name);
        return set ? set : sets.dataSet(name);
    }
    std::optional<ReportValue> value(const QString& name) override { return derived.value(name); }
    // Tests read these counters to check that a successful command opens and closes the query
    // once, and that a failing one leaves it open.
    void openLampsQuery() override { ++opened; }
    void closeLampsQuery() override { ++closed; }
};

// Answers the save dialog and the question, noting the cursor shown while the question is up.
class CommandPrompts final : public Prompts {
public:
    std::optional<FileDialogAnswer> saveAnswer;
    bool confirmAnswer = true;
    std::vector<FileDialogSpec> saveDialogs;
    QStringList questions;
    std::optional<Qt::CursorShape> cursorDuringQuestion;

    // None of these runs should show an error box, so any call fails the test.
    void errorBox(const QString& text) override { ADD_FAILURE() << "error box: " << text.toStdString(); }
    bool confirm(const QString& text) override {
        questions << text;
        // The cursor is recorded only if an override cursor is active when the question is asked.
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            cursorDuringQuestion = cursor->shape();
        return confirmAnswer;
    }
    std::optional<QString> textPrompt(const QString&, const QString&, const QString&) override {
        return unexpected();
    }
    std::optional<FileDialogAnswer> openFile(const FileDialogSpec&) override { return unexpected(); }
    // Each dialog spec is kept for inspection, and the scripted answer is returned. An unset
    // answer stands for a cancelled dialog.
    std::optional<FileDialogAnswer> saveFile(const FileDialogSpec& spec) override {
        saveDialogs.push_back(spec);
        return saveAnswer;
    }
    std::optional<int> choose(const ChoiceSpec&) override { return unexpected(); }
    int execDialog(QDialog&) override {
        ADD_FAILURE() << "unexpected dialog";
        return 0;
    }

private:
    // Used by every prompt the command must not raise. It fails the test but still returns
    // nullopt, so the command carries on as if the user cancelled.
    std::nullopt_t unexpected() {
        ADD_FAILURE() << "unexpected prompt";
        return std::nullopt;
    }
};

class TemplateReportCommandTest : public ::testing::Test {
protected:
    QTemporaryDir programFolder;
    CommandPrompts prompts;
    MemoryPage page;
    bool spreadsheet = true;
    QStringList opened;
    std::unique_ptr<TemplateReport> report;

    // The XLS folder must exist because the save dialog starts there and the cancel test checks
    // that it stays empty. Only the xlsx template is copied, so a run that needs the .xls template
    // fails.
    void SetUp() override {
        QDir(programFolder.path()).mkdir(QStringLiteral("XLS"));
        QFile::copy(QStringLiteral(KANDELO_PROGRAM_DIR "/Chart.template.xlsx"),
                    programFolder.filePath(QStringLiteral("Chart.template.xlsx")));
        report = std::make_unique<TemplateReport>(programFolder.path());
    }

    QString target(const QString& name) const { return programFolder.filePath("XLS/" + name); }

    void run(const QString& currentFile) {
        // The program folder is passed with a trailing slash, and the date is fixed at 46001.5.
        // The opener records the path instead of starting any program.
        TemplateReportCommand command{prompts,
                                      *report,
                                      page,
                                      programFolder.path() + "/",
                                      currentFile,
                                      [] { return 46001.5; },
                                      [this] { return spreadsheet; },
                                      [this](const QString& path) { opened << path; }};
        exportToXlsTemplate(command);
    }
};

} // namespace

// Only a final ".xlsx", in any letter case, picks the xlsx template. A directory named .xlsx or a
// trailing ".bak" falls back to the .xls one.
TEST(ReportTemplateChoice, FollowsTheTargetsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/run.xlsx", "Chart.template.xlsx"}, {"/x/run.XLSX", "Chart.template.xlsx"},
        {"/x/run.xls", "Chart.template.xls"},   {"/x/run.ods", "Chart.template.xls"},
        {"/x.xlsx/run", "Chart.template.xls"},  {"/x/run.xlsx.bak", "Chart.template.xls"},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(reportTemplateFor(target), expected) << target;
}

TEST_F(TemplateReportCommandTest, WritesTheReportAndOffersToOpenIt) {
    // The second field is filter index 0, the Excel Workbook entry.
    prompts.saveAnswer = FileDialogAnswer{target("r.xlsx"), 0};
    run(QStringLiteral("/data/second-page.fdb"));

    ASSERT_EQ(prompts.saveDialogs.size(), 1u);
    EXPECT_EQ(prompts.saveDialogs[0].directory, programFolder.path() + "/XLS");
    EXPECT_TRUE(prompts.saveDialogs[0].overwritePrompt);
    EXPECT_EQ(prompts.saveDialogs[0].filter, "Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls)");
    EXPECT_EQ(prompts.questions, QStringList{"Do you want to open the generated file?"});
    // The command shows a wait cursor while it asks whether to open the file.
    EXPECT_EQ(prompts.cursorDuringQuestion, Qt::WaitCursor);
    EXPECT_EQ(opened, QStringList{target("r.xlsx")});
    // After success, no override cursor is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(page.opened, 1);
    EXPECT_EQ(page.closed, 1);
    EXPECT_EQ(report->dataSource(), &page);
    // The caption names the file last opened through the File menu, the data is the page's own.
    QJsonObject book = dumpWorkbook(target("r.xlsx"));
    EXPECT_EQ(cell(book, "Report", "B3").toString(), "/data/second-page.fdb");
    EXPECT_EQ(at(book, {"sheets", "Readings", "max_row"}).toInt(), 14);
}

TEST_F(TemplateReportCommandTest, CaptionIsEmptyBeforeAnyNewOrOpen) {
    prompts.saveAnswer = FileDialogAnswer{target("r.xlsx"), 0};
    prompts.confirmAnswer = false;
    // An empty current file leaves the caption with nothing after "Readings of ". Answering no
    // means nothing is opened.
    run(QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(cell(dumpWorkbook(target("r.xlsx")), "Readings", "A1").toString(), "Readings of ");
}

TEST_F(TemplateReportCommandTest, AsksNothingWithoutASpreadsheetApplication) {
    // With no spreadsheet application, the file is still written and the query still closed, but
    // the open question is never asked.
    spreadsheet = false;
    prompts.saveAnswer = FileDialogAnswer{target("r.xlsx"), 0};
    run(QString());
    EXPECT_TRUE(QFile::exists(target("r.xlsx")));
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(page.closed, 1);
}

TEST_F(TemplateReportCommandTest, CancelledDialogDoesNothing) {
    // saveAnswer is left unset, so the dialog counts as cancelled before the query is opened or a
    // data source is set.
    run(QString());
    EXPECT_EQ(page.opened, 0);
    EXPECT_EQ(report->dataSource(), nullptr);
    EXPECT_TRUE(QDir(programFolder.filePath("XLS")).isEmpty());
}

// A missing template ends the command with the report's error: the cursor shown before comes
// back, nothing is asked, and the lamps query stays open.
TEST_F(TemplateReportCommandTest, ErrorRestoresTheCursorAndEndsTheCommand) {
    // A cursor is set beforehand so the test can tell that the command restores the previous
    // cursor rather than clearing every override.
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    // Filter index 1 with an .xls target selects Chart.template.xls, which SetUp did not copy.
    prompts.saveAnswer = FileDialogAnswer{target("r.xls"), 1};
    try {
        run(QString());
        ADD_FAILURE() << "no error";
    } catch (const KandeloError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Cannot find the report template "))
            << error.what();
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    // This pops the cursor this test pushed, so later tests start with none.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(page.opened, 1);
    EXPECT_EQ(page.closed, 0);
    EXPECT_FALSE(QFile::exists(target("r.xls")));
}

TEST(SpreadsheetApplication, FoundByDefaultApplicationOrKnownProgram) {
    QTemporaryDir dir;
    // Each tool is an owner-executable shell script. SpreadsheetApplication::available searches
    // the given directory list, not the process environment.
    auto tool = [&](const QString& name, const QByteArray& script) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    QStringList path{dir.path()};
    EXPECT_FALSE(SpreadsheetApplication::available(path));
    // An xdg-mime that prints nothing means no default application is registered, which is not
    // enough.
    tool("xdg-mime", "exit 0\n"); // nothing registered for the workbook type
    EXPECT_FALSE(SpreadsheetApplication::available(path));
    // It answers only when its third argument is the xlsx MIME type, so detection must ask for
    // that exact type.
    tool("xdg-mime", "[ \"$3\" = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ] && "
                     "echo calc.desktop\n");
    EXPECT_TRUE(SpreadsheetApplication::available(path));
    QFile::remove(dir.filePath("xdg-mime"));
    // With xdg-mime gone, a known spreadsheet program found in the list is enough.
    tool("gnumeric", "exit 0\n");
    EXPECT_TRUE(SpreadsheetApplication::available(path));
}
