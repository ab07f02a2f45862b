/*
 * Checks CommandLine::parse, which turns the program's parameters into an exit flag, a view flag
 * and a file to open. One test runs a table of cases through parse, comparing the exit flag and
 * the file and printing the parameters on failure; the other checks the view word.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, TakesTheLastAbsolutePathAndTheExitWordInAnyCase) {
    struct Case {
        QStringList parameters;
        bool exit;
        QString file;
    };
    // Relative names, a double-slash share and "./a:b.fdb" give no file, while server-prefixed
    // names do, and a later one replaces an earlier one.
    const Case cases[] = {
        {{}, false, ""},
        {{"/runs/a.fdb"}, false, "/runs/a.fdb"},
        {{"runs/a.fdb"}, false, ""},
        {{"//server/share/a.fdb"}, false, ""},
        {{"/runs/a.fdb", "/runs/b.fdb"}, false, "/runs/b.fdb"},
        {{"EXIT"}, true, ""},
        {{"Exit", "/runs/a.fdb"}, true, "/runs/a.fdb"},
        {{"open", "/runs/a.fdb"}, false, "/runs/a.fdb"},
        {{"OPEN"}, false, ""},
        {{"lab-db:/srv/runs/a.fdb"}, false, "lab-db:/srv/runs/a.fdb"},
        {{"/runs/a.fdb", "10.0.0.5/3051:bench7"}, false, "10.0.0.5/3051:bench7"},
        {{"./a:b.fdb"}, false, ""},
    };
    for (const Case& c : cases) {
        CommandLine line = CommandLine::parse(c.parameters);
        EXPECT_EQ(line.exitRequested, c.exit) << c.parameters.join(' ').toStdString();
        EXPECT_EQ(line.fileToOpen, c.file) << c.parameters.join(' ').toStdString();
    }
}

TEST(CommandLine, ViewAsksForTheFileToBeViewedRatherThanAttached) {
    const CommandLine viewed = CommandLine::parse({"VIEW", "lab-db:/srv/runs/a.fdb"});
    EXPECT_TRUE(viewed.viewRequested);
    EXPECT_EQ(viewed.fileToOpen, "lab-db:/srv/runs/a.fdb");
    EXPECT_FALSE(CommandLine::parse({"/runs/a.fdb"}).viewRequested);
}
