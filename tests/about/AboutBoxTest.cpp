// TfrmAbout and ShowAboutBox under the offscreen platform.

#include "ElfFile.h"

#include "about/AboutBox.h"
#include "about/VersionRecordBuilder.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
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

verinfo::VersionRecord recordNamed(const QString& productName) {
    verinfo::VersionRecord record;
    record.fixed.fileVersionMS = 0x10002;
    record.fixed.fileVersionLS = 0x30004;
    record.fixed.fileType = verinfo::kFileTypeApp;
    record.translations = {0x04E40809};
    verinfo::StringTable table{QStringLiteral("080904E4"), {}};
    if (!productName.isNull())
        table.strings.append({QStringLiteral("ProductName"), productName});
    table.strings.append({QStringLiteral("CompanyName"), QStringLiteral("Demo Lamps Ltd")});
    record.stringTables = {table};
    return record;
}

class AboutBoxTest : public ::testing::Test {
protected:
    QString programWith(const verinfo::VersionRecord& record) {
        const QString path = dir.filePath(QStringLiteral("program%1").arg(++count));
        EXPECT_TRUE(writeBytes(path, elfWithVersionRecord(verinfo::buildVersionRecord(record))));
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
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Kandelo"));
    EXPECT_EQ(text(box, "ProgramName"), QStringLiteral("Kandelo version 3.0.0.3"));
}

TEST_F(AboutBoxTest, ProgramLineOfAnotherRecord) {
    TfrmAbout box(nullptr, prompts, programWith(recordNamed(QStringLiteral("Lamp Demo"))));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Lamp Demo"));
    EXPECT_EQ(text(box, "ProgramName"), QStringLiteral("Lamp Demo version 1.2.3.4"));
}

TEST_F(AboutBoxTest, MissingProductNameGivesAnEmptyName) {
    TfrmAbout box(nullptr, prompts, programWith(recordNamed(QString())));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About "));
    EXPECT_EQ(text(box, "ProgramName"), QStringLiteral(" version 1.2.3.4"));
}

TEST_F(AboutBoxTest, UnreadableRecordStillOpensAndSaysWhy) {
    const QString path = dir.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(writeBytes(path, "no record"));
    TfrmAbout box(nullptr, prompts, path);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About "));
    EXPECT_EQ(text(box, "ProgramName"), QStringLiteral("No Version Info Available."));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, RightsNoticeEndsInTheCurrentYear) {
    const int before = QDate::currentDate().year();
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    const int after = QDate::currentDate().year();
    const QString notice = text(box, "Copyright");
    EXPECT_TRUE(notice.endsWith(QString::number(before)) || notice.endsWith(QString::number(after)))
        << notice.toStdString();
    EXPECT_TRUE(TfrmAbout::rightsNotice(2031).endsWith(QStringLiteral("2031")));
    EXPECT_TRUE(TfrmAbout::rightsNotice(2031).startsWith(QStringLiteral("Copyright ©")));
    EXPECT_FALSE(text(box, "lblRights").isEmpty());
}

TEST_F(AboutBoxTest, TextsAreRecomputedOnEveryActivation) {
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    box.setWindowTitle(QStringLiteral("stale"));
    child<QLabel>(box, "ProgramName")->setText(QStringLiteral("stale"));
    child<QLabel>(box, "Copyright")->setText(QStringLiteral("stale"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Kandelo"));
    EXPECT_EQ(text(box, "ProgramName"), QStringLiteral("Kandelo version 3.0.0.3"));
    EXPECT_TRUE(text(box, "Copyright").endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_EQ(child<QLabel>(box, "lblInfo")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutBoxTest, FailingLinkShowsTheBrowserMessage) {
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    QList<QUrl> asked;
    box.setUrlOpener([&](const QUrl& url) {
        asked.append(url);
        return false;
    });
    box.show();
    QTest::mouseClick(child<QLabel>(box, "lblInfo"), Qt::LeftButton);
    EXPECT_EQ(asked, QList<QUrl>{TfrmAbout::makerWebAddress()});
    EXPECT_EQ(prompts.errors, QStringList{kBrowserFailure});
    EXPECT_TRUE(box.isVisible()); // nothing else changes
}

TEST_F(AboutBoxTest, WorkingLinkShowsNoMessage) {
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    int opened = 0;
    box.setUrlOpener([&](const QUrl&) { return ++opened > 0; });
    box.show();
    QTest::mouseClick(child<QLabel>(box, "lblInfo"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(box, "lblInfo"), Qt::RightButton); // not a click on the link
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, LinkGoesThroughTheDesktopByDefault) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    {
        TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
        box.show();
        QTest::mouseClick(child<QLabel>(box, "lblInfo"), Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{TfrmAbout::makerWebAddress()});
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(AboutBoxTest, OkIsDefaultAndEscapeCloses) {
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    QPushButton* ok = child<QPushButton>(box, "OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());

    TfrmAbout second(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    second.show();
    QTest::keyClick(&second, Qt::Key_Return);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(second.result(), QDialog::Accepted);

    TfrmAbout third(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    third.show();
    QTest::mouseClick(child<QPushButton>(third, "OKButton"), Qt::LeftButton);
    EXPECT_FALSE(third.isVisible());
}

TEST_F(AboutBoxTest, ElementsTopToBottomAndFixedSize) {
    TfrmAbout box(nullptr, prompts, QStringLiteral(KANDELO_EXE));
    box.show();
    auto top = [&](const char* name) { return child<QWidget>(box, name)->mapTo(&box, QPoint(0, 0)); };
    EXPECT_LT(top("ProgramName").y(), top("lblDeveloper").y());
    EXPECT_LT(top("lblDeveloper").y(), top("lblAddress").y());
    EXPECT_LT(top("lblAddress").y(), top("lblContact").y());
    EXPECT_LT(top("lblContact").y(), top("lblInfo").y());
    EXPECT_LT(top("lblInfo").y(), top("Bevel1").y());
    EXPECT_LT(top("Panel1").y() + child<QWidget>(box, "Panel1")->height(), top("Bevel1").y());
    EXPECT_LT(top("Bevel1").y(), top("Copyright").y());
    EXPECT_LT(top("Copyright").y(), top("lblRights").y());
    EXPECT_LT(top("lblRights").y(), top("OKButton").y());
    EXPECT_LT(top("Panel1").x(), top("ProgramName").x());
    EXPECT_GT(top("imgLogo").x(), top("ProgramName").x());
    EXPECT_LE(top("imgLogo").y(), top("lblDeveloper").y());
    EXPECT_GT(child<QWidget>(box, "Panel1")->height(), child<QWidget>(box, "Panel1")->width());
    EXPECT_EQ(child<QFrame>(box, "Panel1")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(child<QFrame>(box, "Bevel1")->frameShape(), QFrame::HLine);
    EXPECT_GE(child<QWidget>(box, "Bevel1")->width(), box.width() - 30); // across the box
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(child<QLabel>(box, "ProgramName")->font().bold());
    EXPECT_GT(child<QLabel>(box, "ProgramName")->font().pointSizeF(), box.font().pointSizeF());
    EXPECT_TRUE(child<QLabel>(box, "lblInfo")->font().underline());
    EXPECT_FALSE(child<QLabel>(box, "ProgramIcon")->pixmap().isNull());
    EXPECT_FALSE(child<QLabel>(box, "imgLogo")->pixmap().isNull());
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
    ShowAboutBox(&owner, prompts, QStringLiteral(KANDELO_EXE));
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
