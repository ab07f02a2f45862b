/*
 * Tests PortDialog and the two commands built on it, selectTesterPort and askForPortNumber, over
 * links in a temporary device folder mapped through its config file. The fixture makes COM3, COM4
 * and COM10 present through entries, COM1 through the board default to ttyS0, and maps COM51 too.
 * Scripted answers note the dialog's shown selection and return a result; each test then inspects
 * a FakePort's call log, number and open flag.
 */
#include "widgets/PortDialog.h"
#include "DeviceFolder.h"
#include "ScriptedPrompts.h"
#include "acquisition/PortMap.h"
#include "app/CommunicationCommand.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include "QtPrinting.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A tester's port that logs what the command does to it.
class FakePort final : public TesterPort {
public:
    // Calls are appended to log in order; open logs before it may throw openError, so a failing
    // open keeps opened unchanged and still shows in the log.
    FakePort(quint16 n, bool open) : number(n), opened(open) {}
    quint16 comNumber() const override { return number; }
    void setComNumber(quint16 n) override {
        number = n;
        log.append(QStringLiteral("number %1").arg(n));
    }
    bool isOpen() const override { return opened; }
    void open() override {
        log.append("open");
        if (!openError.isEmpty())
            throw KandeloError(openError);
        opened = true;
    }
    void close() override {
        log.append("close");
        opened = false;
    }

    quint16 number;
    bool opened;
    QString openError;
    QStringList log;
};

// Present: COM3, COM4, COM10 and the board's "COM1"; COM51 exists but is beyond the list.
class ComSelect : public testing::Test {
protected:
    // No entry is written for ttyS0, which COM1 reaches by default; COM51 maps to a real device,
    // so only the fifty-port limit hides it.
    ComSelect() {
        dev.addCharDevice("ttyS0");
        config.writeString("Ports", "COM10", dev.addCharDevice("pts/10"));
        config.writeString("Ports", "COM3", dev.addCharDevice("pts/3"));
        config.writeString("Ports", "COM4", dev.addCharDevice("pts/4"));
        config.writeString("Ports", "COM51", dev.addCharDevice("pts/51"));
    }
    // Answers the dialog with a result after noting what it showed.
    void answer(int result) {
        // The lambda runs once the dialog is shown, reads its current port and hands back result
        // as what the dialog returned.
        prompts.dialogAnswers.push_back([this, result](QDialog& dialog) {
            auto& select = dynamic_cast<PortDialog&>(dialog);
            shownSelection = select.portList()->currentText();
            return result;
        });
    }

    DeviceFolder dev;
    IniFile config{dev.configFile()};
    PortMap map{config, dev.path("")};
    PortCatalog catalog{map, {}};
    ScriptedPrompts prompts;
    QString shownSelection;
};

TEST_F(ComSelect, DialogListsPresentPortsInNumericOrderAndShowsTheDevice) {
    PortDialog dialog(catalog.presentPorts());

    EXPECT_EQ(dialog.windowTitle(), "Select Port");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    ASSERT_EQ(dialog.portList()->count(), 4);
    QStringList entries;
    for (int i = 0; i < dialog.portList()->count(); ++i)
        entries.append(dialog.portList()->itemText(i));
    // The list is sorted by number, so COM10 comes last.
    EXPECT_EQ(entries, (QStringList{"COM1", "COM3", "COM4", "COM10"}));
    EXPECT_EQ(dialog.selectedPortName(), "COM1");
    EXPECT_EQ(dialog.deviceLabel()->toolTip(), dev.path("ttyS0"));

    // Selecting index 3, COM10, moves the device label's tooltip to its path, matching that item's
    // own tooltip.
    dialog.portList()->setCurrentIndex(3);
    EXPECT_EQ(dialog.selectedPortNumber(), 10);
    EXPECT_EQ(dialog.deviceLabel()->toolTip(), dev.path("pts/10"));
    EXPECT_EQ(dialog.portList()->itemData(3, Qt::ToolTipRole).toString(), dev.path("pts/10"));

    // Both results can be set on the same dialog, the last click deciding.
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), PortDialog::ResultAbort);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), PortDialog::ResultOk);
}

TEST_F(ComSelect, OkOnAPresentPortClosesAndReopensItWithTheChosenNumber) {
    FakePort port(4, true);
    answer(PortDialog::ResultOk);

    selectTesterPort(port, catalog, prompts);

    // The port's current number decides the preselection; OK then closes, renumbers and reopens.
    EXPECT_EQ(shownSelection, "COM4");
    EXPECT_EQ(port.log, (QStringList{"close", "number 4", "open"}));
    EXPECT_TRUE(port.opened);
}

TEST_F(ComSelect, OkWithNothingSelectedReportsTheErrorAndKeepsTheNumber) {
    FakePort absent(7, true);
    answer(PortDialog::ResultOk);

    // With COM7 unlisted the list shows no selection, and the port is reopened under its old
    // number before the error propagates.
    EXPECT_THROW(selectTesterPort(absent, catalog, prompts), KandeloError);
    EXPECT_EQ(shownSelection, "") << "an absent port leaves nothing selected";
    EXPECT_EQ(absent.number, 7);
    EXPECT_EQ(absent.log, (QStringList{"close", "open"}));
    EXPECT_TRUE(absent.opened);
}

TEST_F(ComSelect, EmptyListWithOkLeavesTheTesterAsItWas) {
    IniFile emptyConfig(dev.path("Empty.ini"));
    PortMap emptyMap(emptyConfig, dev.path("nothing-here"));
    PortCatalog noPorts(emptyMap, {});
    FakePort port(2, true);
    answer(PortDialog::ResultOk);

    try {
        selectTesterPort(port, noPorts, prompts);
        FAIL() << "OK on an empty list must fail";
    } catch (const KandeloError& error) {
        // On an empty list the error asks the user to choose a port, and the tester keeps number 2
        // and stays open.
        EXPECT_STREQ(error.what(), "No serial port is selected. Please choose a port from the list.");
    }
    EXPECT_EQ(port.number, 2);
    EXPECT_TRUE(port.opened);
}

TEST_F(ComSelect, CancelReopensAClosedPortOrReportsWhyItCannot) {
    FakePort port(10, false);
    answer(PortDialog::ResultAbort);
    // Cancel on a closed port just opens it, with no close first.
    selectTesterPort(port, catalog, prompts);
    EXPECT_EQ(shownSelection, "COM10");
    EXPECT_EQ(port.log, QStringList{"open"});
    EXPECT_TRUE(port.opened);

    FakePort gone(10, false);
    gone.openError = "Cannot open COM10: no such device";
    answer(PortDialog::ResultAbort);
    // A failed reopen after Cancel throws the open error and keeps number 10.
    EXPECT_THROW(selectTesterPort(gone, catalog, prompts), KandeloError);
    EXPECT_FALSE(gone.opened);
    EXPECT_EQ(gone.number, 10);
}

TEST_F(ComSelect, AnOpenFailureAfterABadChoiceIsTheErrorReported) {
    FakePort port(7, true);
    port.openError = "Cannot open COM7";
    answer(PortDialog::ResultOk);
    try {
        // The missing selection and the failed reopen both fail here; the reopen's message wins.
        selectTesterPort(port, catalog, prompts);
        FAIL();
    } catch (const KandeloError& error) {
        EXPECT_STREQ(error.what(), "Cannot open COM7");
    }
}

TEST_F(ComSelect, AskingForAPortOffersTheFirstAndCancelIsAnError) {
    answer(PortDialog::ResultOk);
    // OK hands back the first listed port, COM1, as a number.
    EXPECT_EQ(askForPortNumber(catalog, prompts), 1);
    EXPECT_EQ(shownSelection, "COM1");

    answer(PortDialog::ResultAbort);
    EXPECT_THROW(askForPortNumber(catalog, prompts), KandeloError);
    // Rejecting the dialog throws just like Abort.
    answer(QDialog::Rejected);
    EXPECT_THROW(askForPortNumber(catalog, prompts), KandeloError);
}

} // namespace
