/*
 * Tests the recent-server list kept in Config.ini and the extra button of the real Qt prompts.
 * pressWhenShown is armed before a blocking modal call; its timer then fires inside the dialog's
 * own event loop and clicks the button with the given caption. The prompt tests check that this
 * button returns an answer flagged as an extra-button choice, and that Cancel still returns no
 * answer.
 */
#include "app/RecentServers.h"
#include "util/IniFile.h"
#include "widgets/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses the button of that caption in the modal dialog once it is shown.
void pressWhenShown(const QString& caption) {
    // The prompt call blocks in its modal loop, so the click has to come from a timer started
    // beforehand. The ASSERT_NE only leaves the lambda, not the test.
    QTimer::singleShot(50, [caption] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == caption)
                return button->click();
        // Rejecting the dialog when no button matches lets the blocking prompt return, so the test
        // fails instead of hanging.
        ADD_FAILURE() << "no button " << caption.toStdString();
        static_cast<QDialog*>(dialog)->reject();
    });
}

} // namespace

// Ten servers are remembered, then run5 again. run5 moves to the front instead of being added
// twice, run10 down to run6 follow, then run4 and run3. run2 and run1 fall off the end, leaving
// eight.
TEST(RecentServers, keepsTheLastEightNewestFirstWithoutRepeats) {
    QTemporaryDir dir;
    IniFile config(dir.filePath("Config.ini"));
    EXPECT_TRUE(RecentServers::read(config).isEmpty());
    for (int n = 1; n <= 10; ++n)
        RecentServers::remember(config, QString("lab/3050:/srv/run%1.fdb").arg(n));
    RecentServers::remember(config, "lab/3050:/srv/run5.fdb");
    const QStringList expected{"lab/3050:/srv/run5.fdb", "lab/3050:/srv/run10.fdb", "lab/3050:/srv/run9.fdb",
                               "lab/3050:/srv/run8.fdb", "lab/3050:/srv/run7.fdb",  "lab/3050:/srv/run6.fdb",
                               "lab/3050:/srv/run4.fdb", "lab/3050:/srv/run3.fdb"};
    // Reads through a second IniFile on the same path, so the list is checked as another reader of
    // the file would find it.
    EXPECT_EQ(RecentServers::read(IniFile(dir.filePath("Config.ini"))), expected);
    EXPECT_EQ(config.readSectionKeys("Servers").size(), RecentServers::kMaxKept);
}

// The Server... button of the real dialogs answers as such, and the dialogs still answer as before.
TEST(QtPromptsExtraButton, closesTheTextPromptAndTheFileDialogWithItsOwnAnswer) {
    QtPrompts prompts;
    pressWhenShown("Server...");
    const auto text = prompts.textPromptWithButton("New File", "Enter Filename:", QString(), "Server...");
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->extraButtonChosen);

    pressWhenShown("Cancel");
    EXPECT_FALSE(
        prompts.textPromptWithButton("New File", "Enter Filename:", QString(), "Server...").has_value());

    QTemporaryDir dir;
    pressWhenShown("Server...");
    const auto file = prompts.openFile({.caption = "Open",
                                        .directory = dir.path(),
                                        .filter = "Data File (*.fdb)",
                                        .defaultSuffix = "fdb",
                                        .extraButton = "Server..."});
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->extraButtonChosen);
    // Choosing the extra button yields an answer with no path.
    EXPECT_TRUE(file->path.isEmpty());
}
