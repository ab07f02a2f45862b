#include "util/ProgramFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("home/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home/data")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("home/state")));
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_STATE_HOME");
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

TEST_F(ProgramFoldersTest, ABuildFolderKeepsEverythingBesideTheExecutable) {
    QDir().mkpath(path("build/bin"));
    const ProgramFolders folders = ProgramFolders::locate(path("build/bin/kandelo"), "../share/kandelo");
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.config, path("build/bin/"));
    EXPECT_EQ(folders.documents, path("build/bin/"));
    EXPECT_EQ(folders.templates, path("build/bin/"));
    EXPECT_EQ(folders.state, path("build/bin/"));
}

TEST_F(ProgramFoldersTest, AnInstalledProgramUsesItsPrefixAndTheUsersXdgFolders) {
    QDir().mkpath(path("usr/bin"));
    QDir().mkpath(path("usr/share/kandelo/templates"));
    const ProgramFolders folders = ProgramFolders::locate(path("usr/bin/kandelo"), "../share/kandelo");
    EXPECT_TRUE(folders.installed);
    EXPECT_EQ(folders.config, path("home/config/kandelo/"));
    EXPECT_EQ(folders.documents, path("home/data/kandelo/"));
    EXPECT_EQ(folders.templates, path("usr/share/kandelo/templates/"));
    EXPECT_EQ(folders.state, path("home/state/kandelo/"));
}

TEST_F(ProgramFoldersTest, RelativeOrMissingXdgVariablesFallBackToTheHomeFolder) {
    QDir().mkpath(path("usr/share/kandelo/templates"));
    qputenv("XDG_CONFIG_HOME", "relative/config");
    qunsetenv("XDG_DATA_HOME");
    const ProgramFolders folders = ProgramFolders::locate(path("usr/bin/kandelo"), "../share/kandelo");
    EXPECT_EQ(folders.config, QDir::homePath() + "/.config/kandelo/");
    EXPECT_EQ(folders.documents, QDir::homePath() + "/.local/share/kandelo/");
}

} // namespace
