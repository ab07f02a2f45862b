// AboutBox and showAboutBox under the offscreen platform.

#include "ElfFile.h"

#include "about/VersionRecordBuilder.h"
#include "util/Prompts.h"
#include "widgets/AboutBox.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kBrowserFailure =
    QStringLiteral("Unable to start web browser. Make sure you have it properly setup on your system.");

// Prompts answered by the test: error boxes are recorded, a dialog is shown and inspected.
class FakePrompts final : public Prompts {
public:
    QStringList errors;
    std::function<int(QDialog&)> onDialog = [](QDialog&) { return 1; };

    void errorBox(const QString& text) override { errors.append(text); }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> textPrompt(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<FileDialogAnswer> openFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<FileDialogAnswer> saveFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<int> choose(const ChoiceSpec&) override { return std::nullopt; }
    int execDialog(QDialog& dialog) override { return onDialog(dialog); }
};

// Receives the desktop's "open this address" requests in place of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

versionrecord::VersionRecord recordNamed(const QString& productName) {
    versionrecord::VersionRecord record;
    record.fixed.fileVersionMS = 0x10002;
    record.fixed.fileVersionLS = 0x30004;
    record.fixed.fileType = versionrecord::kFileTypeApp;
    record.translations = {0x04E40809};
    versionrecord::StringTable table{QStringLiteral("080904E4"), {}};
    if (!productName.isNull())
        table.strings.append({QStringLiteral("ProductName"), productName});
    table.strings.append({QStringLiteral("CompanyName"), QStringLiteral("Demo Lamps Ltd")});
    record.stringTables = {table};
    return record;
}

class AboutBoxTest : public ::testing::Test {
protected:
    QString programWith(const versionrecord::VersionRecord& record) {
        const QString path = dir.filePath(QStringLiteral("program%1").arg(++count));
        EXPECT_TRUE(writeBytes(path, elfWithVersionRecord(versionrecord::buildVersionRecord(record))));
        return path;
    }
    template <typename T> static T* child(QWidget& box, const char* name) {
        T* widget = box.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(QWidget& box, const char* name) {
        QLabel* label = child<QLabel>(box, name);
        return label ? label->text() : QString();
    }

    QTemporaryDir dir;
    int count = 0;
    FakePrompts prompts;
};

} // namespace

TEST_F(AboutBoxTest, CaptionAndProgramLineFromTheProgramsOwnExecutable) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Kandelo"));
    EXPECT_EQ(text(box, "programName"), QStringLiteral("Kandelo version 3.0.0.3"));
}

TEST_F(AboutBoxTest, ProgramLineOfAnotherRecord) {
    AboutBox box(nullptr, prompts, programWith(recordNamed(QStringLiteral("Lamp Demo"))));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Lamp Demo"));
    EXPECT_EQ(text(box, "programName"), QStringLiteral("Lamp Demo version 1.2.3.4"));
}

TEST_F(AboutBoxTest, MissingProductNameGivesAnEmptyName) {
    AboutBox box(nullptr, prompts, programWith(recordNamed(QString())));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About "));
    EXPECT_EQ(text(box, "programName"), QStringLiteral(" version 1.2.3.4"));
}

TEST_F(AboutBoxTest, UnreadableRecordStillOpensAndSaysWhy) {
    const QString path = dir.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(writeBytes(path, "no record"));
    AboutBox box(nullptr, prompts, path);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About "));
    EXPECT_EQ(text(box, "programName"), QStringLiteral("No Version Info Available."));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, RightsNoticeEndsInTheCurrentYearAndNamesTheLicence) {
    const int before = QDate::currentDate().year();
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    const int after = QDate::currentDate().year();
    const QStringList lines = text(box, "copyrightLabel").split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << text(box, "copyrightLabel").toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::number(before)) || lines[0].endsWith(QString::number(after)))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Offered under the GNU General Public License, version 3 or later, "
                                       "without any warranty."));
    EXPECT_TRUE(AboutBox::rightsNotice(2031).endsWith(QStringLiteral("2031")));
    EXPECT_TRUE(AboutBox::rightsNotice(2031).startsWith(QStringLiteral("Copyright ©")));
    EXPECT_FALSE(text(box, "rightsLabel").isEmpty());
}

TEST_F(AboutBoxTest, TextsAreRecomputedOnEveryActivation) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    box.setWindowTitle(QStringLiteral("stale"));
    child<QLabel>(box, "programName")->setText(QStringLiteral("stale"));
    child<QLabel>(box, "copyrightLabel")->setText(QStringLiteral("stale"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Kandelo"));
    EXPECT_EQ(text(box, "programName"), QStringLiteral("Kandelo version 3.0.0.3"));
    EXPECT_TRUE(text(box, "copyrightLabel")
                    .section(QLatin1Char('\n'), 0, 0)
                    .endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_EQ(child<QLabel>(box, "webLabel")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutBoxTest, FailingLinkShowsTheBrowserMessage) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    QList<QUrl> asked;
    box.setUrlOpener([&](const QUrl& url) {
        asked.append(url);
        return false;
    });
    box.show();
    QTest::mouseClick(child<QLabel>(box, "webLabel"), Qt::LeftButton);
    EXPECT_EQ(asked, QList<QUrl>{AboutBox::makerWebAddress()});
    EXPECT_EQ(prompts.errors, QStringList{kBrowserFailure});
    EXPECT_TRUE(box.isVisible()); // nothing else changes
}

TEST_F(AboutBoxTest, WorkingLinkShowsNoMessage) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    int opened = 0;
    box.setUrlOpener([&](const QUrl&) { return ++opened > 0; });
    box.show();
    QTest::mouseClick(child<QLabel>(box, "webLabel"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(box, "webLabel"), Qt::RightButton); // not a click on the link
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, LinkGoesThroughTheDesktopByDefault) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    {
        AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
        box.show();
        QTest::mouseClick(child<QLabel>(box, "webLabel"), Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{AboutBox::makerWebAddress()});
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, OkIsDefaultAndEscapeCloses) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    QPushButton* ok = child<QPushButton>(box, "okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());

    AboutBox second(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    second.show();
    QTest::keyClick(&second, Qt::Key_Return);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(second.result(), QDialog::Accepted);

    AboutBox third(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    third.show();
    QTest::mouseClick(child<QPushButton>(third, "okButton"), Qt::LeftButton);
    EXPECT_FALSE(third.isVisible());
}

TEST_F(AboutBoxTest, ElementsTopToBottomAndFixedSize) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    auto top = [&](const char* name) { return child<QWidget>(box, name)->mapTo(&box, QPoint(0, 0)); };
    EXPECT_LT(top("programName").y(), top("developerLabel").y());
    EXPECT_LT(top("developerLabel").y(), top("addressLabel").y());
    EXPECT_LT(top("addressLabel").y(), top("contactLabel").y());
    EXPECT_LT(top("contactLabel").y(), top("webLabel").y());
    EXPECT_LT(top("webLabel").y(), top("bevel").y());
    EXPECT_LT(top("panel").y() + child<QWidget>(box, "panel")->height(), top("bevel").y());
    EXPECT_LT(top("bevel").y(), top("copyrightLabel").y());
    EXPECT_LT(top("copyrightLabel").y(), top("rightsLabel").y());
    EXPECT_LT(top("rightsLabel").y(), top("okButton").y());
    EXPECT_LT(top("panel").x(), top("programName").x());
    EXPECT_GT(top("logo").x(), top("programName").x());
    EXPECT_LE(top("logo").y(), top("developerLabel").y());
    EXPECT_GT(child<QWidget>(box, "panel")->height(), child<QWidget>(box, "panel")->width());
    EXPECT_EQ(child<QFrame>(box, "panel")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(child<QFrame>(box, "bevel")->frameShape(), QFrame::HLine);
    EXPECT_GE(child<QWidget>(box, "bevel")->width(), box.width() - 30); // across the box
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(child<QLabel>(box, "programName")->font().bold());
    EXPECT_GT(child<QLabel>(box, "programName")->font().pointSizeF(), box.font().pointSizeF());
    EXPECT_TRUE(child<QLabel>(box, "webLabel")->font().underline());
    EXPECT_FALSE(child<QLabel>(box, "programIcon")->pixmap().isNull());
    EXPECT_FALSE(child<QLabel>(box, "logo")->pixmap().isNull());
    // Pictures have names for assistive technology.
    for (const char* picture : {"programIcon", "logo"}) {
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(child<QLabel>(box, picture));
        ASSERT_NE(named, nullptr);
        EXPECT_FALSE(named->text(QAccessible::Name).isEmpty()) << picture;
    }
}

TEST_F(AboutBoxTest, ShowAboutBoxShowsTheBoxModallyThroughThePrompts) {
    QWidget owner;
    QString caption;
    bool modal = false;
    QWidget* parent = nullptr;
    QPointer<QDialog> shown;
    prompts.onDialog = [&](QDialog& dialog) {
        dialog.show();
        caption = dialog.windowTitle();
        modal = dialog.isModal();
        parent = dialog.parentWidget();
        shown = &dialog;
        return int(QDialog::Accepted);
    };
    showAboutBox(&owner, prompts, QStringLiteral(KANDELO_EXE));
    EXPECT_EQ(caption, QStringLiteral("About Kandelo"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(shown.isNull()); // destroyed once closed
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "AboutBoxTest.moc"

TEST_F(AboutBoxTest, LicencesListsEveryThirdPartyComponentWithItsLicence) {
    AboutBox box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    QString shown;
    QString title;
    prompts.onDialog = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        if (auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("licencesText")))
            shown = text->toPlainText();
        return 0;
    };
    QTest::mouseClick(child<QPushButton>(box, "licencesButton"), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Third-party components and licences"));
    const std::pair<const char*, const char*> components[] = {
        {"Qt 6", "LGPL-3.0-only"},   {"QCustomPlot", "GPL-3.0-or-later"},
        {"Firebird", "IDPL"},        {"libxlsxwriter", "BSD-2-Clause"},
        {"libgsf", "LGPL-2.1-only"}, {"libzip", "BSD-3-Clause"},
        {"pugixml", "MIT"},          {"libudev", "LGPL-2.1-or-later"}};
    for (const auto& [name, licence] : components) {
        const qsizetype at = shown.indexOf(QLatin1String(name));
        ASSERT_GE(at, 0) << name;
        // The licence stands in the component's own paragraph.
        EXPECT_TRUE(
            shown.mid(at, shown.indexOf(QLatin1String("\n\n"), at) - at).contains(QLatin1String(licence)))
            << name;
    }
    EXPECT_TRUE(prompts.errors.isEmpty());
}
