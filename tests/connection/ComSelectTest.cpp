/*
 * Drives the port selection dialog and the commands that use it against a temporary device folder
 * and its config file. The fixture maps COM3, COM4, COM10 and COM51 to links there, and a ttyS0
 * link makes the board's default COM1 present. Each test queues a scripted answer that also
 * records the port the dialog showed selected, then runs Communication1Click or askForPortNumber
 * with a FakePort and checks its log, number and open state.
 */
#include "DeviceFolder.h"
#include "ScriptedPrompts.h"
#include "connection/CommunicationCommand.h"
#include "connection/TfrmComSelect.h"
#include "platform/PortMap.h"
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
    // Each call is logged so tests can check the close, renumber and open order; open logs before
    // it may throw openError, so a failed open leaves opened as it was.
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

// Present: COM3, COM4, COM10 and the board's COM1; COM51 exists but is beyond the list.
class ComSelect : public testing::Test {
protected:
    // ttyS0 gets no entry because the board's COM1 default already points at it; COM51 is a
    // working device so only the catalog's limit keeps it out.
    ComSelect() {
        dev.addCharDevice("ttyS0");
        config.writeString("Ports", "COM10", dev.addCharDevice("pts/10"));
        config.writeString("Ports", "COM3", dev.addCharDevice("pts/3"));
        config.writeString("Ports", "COM4", dev.addCharDevice("pts/4"));
        config.writeString("Ports", "COM51", dev.addCharDevice("pts/51"));
    }
    // Answers the dialog with a result after noting what it showed.
    void answer(int result) {
        // The answer runs when the code under test shows the dialog, so it sees the initial
        // selection; its return value becomes the dialog's result.
        prompts.dialogAnswers.push_back([this, result](QDialog& dialog) {
            auto& select = dynamic_cast<TfrmComSelect&>(dialog);
            shownSelection = select.PortsComboBox->currentText();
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
    TfrmComSelect dialog(catalog.presentPorts());

    EXPECT_EQ(dialog.windowTitle(), "Select Port");
    EXPECT_TRUE(dialog.OkBtn->isDefault());
    EXPECT_EQ(dialog.OkBtn->text(), "OK");
    EXPECT_EQ(dialog.AbortBtn->text(), "Cancel");
    ASSERT_EQ(dialog.PortsComboBox->count(), 4);
    QStringList entries;
    for (int i = 0; i < dialog.PortsComboBox->count(); ++i)
        entries.append(dialog.PortsComboBox->itemText(i));
    // Numeric order puts COM10 after COM4, where text order would put it after COM1.
    EXPECT_EQ(entries, (QStringList{"COM1", "COM3", "COM4", "COM10"}));
    EXPECT_EQ(dialog.SelectedCom(), "COM1");
    EXPECT_EQ(dialog.lblDevice->toolTip(), dev.path("ttyS0"));

    // Index 3 is COM10, and the device label's tooltip follows the selection to its device.
    dialog.PortsComboBox->setCurrentIndex(3);
    EXPECT_EQ(dialog.SelectedComNum(), 10);
    EXPECT_EQ(dialog.lblDevice->toolTip(), dev.path("pts/10"));
    EXPECT_EQ(dialog.PortsComboBox->itemData(3, Qt::ToolTipRole).toString(), dev.path("pts/10"));

    // Each button sets its own result; a later click replaces the earlier one.
    dialog.AbortBtn->click();
    EXPECT_EQ(dialog.result(), TfrmComSelect::ResultAbort);
    dialog.OkBtn->click();
    EXPECT_EQ(dialog.result(), TfrmComSelect::ResultOk);
}

TEST_F(ComSelect, OkOnAPresentPortClosesAndReopensItWithTheChosenNumber) {
    FakePort port(4, true);
    answer(TfrmComSelect::ResultOk);

    Communication1Click(port, catalog, prompts);

    EXPECT_EQ(shownSelection, "COM4");
    // The dialog preselects the port's current COM4; OK closes the port, sets the chosen number,
    // then reopens it.
    EXPECT_EQ(port.log, (QStringList{"close", "number 4", "open"}));
    EXPECT_TRUE(port.opened);
}

TEST_F(ComSelect, OkWithNothingSelectedReportsTheErrorAndKeepsTheNumber) {
    FakePort absent(7, true);
    answer(TfrmComSelect::ResultOk);

    // COM7 is not listed, so nothing is selected; the port is still closed and reopened with its
    // old number before the error escapes.
    EXPECT_THROW(Communication1Click(absent, catalog, prompts), KandeloError);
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
    answer(TfrmComSelect::ResultOk);

    try {
        Communication1Click(port, noPorts, prompts);
        FAIL() << "OK on an empty list must fail";
    } catch (const KandeloError& error) {
        // An empty list leaves the selection index at -1, which the error carries; the port keeps
        // number 2 and stays open.
        EXPECT_STREQ(error.what(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(port.number, 2);
    EXPECT_TRUE(port.opened);
}

TEST_F(ComSelect, CancelReopensAClosedPortOrReportsWhyItCannot) {
    FakePort port(10, false);
    answer(TfrmComSelect::ResultAbort);
    // A closed port is not closed again; Cancel only opens it.
    Communication1Click(port, catalog, prompts);
    EXPECT_EQ(shownSelection, "COM10");
    EXPECT_EQ(port.log, QStringList{"open"});
    EXPECT_TRUE(port.opened);

    FakePort gone(10, false);
    gone.openError = "Cannot open COM10: no such device";
    answer(TfrmComSelect::ResultAbort);
    // When that reopen fails its error is thrown and the number stays 10.
    EXPECT_THROW(Communication1Click(gone, catalog, prompts), KandeloError);
    EXPECT_FALSE(gone.opened);
    EXPECT_EQ(gone.number, 10);
}

TEST_F(ComSelect, AnOpenFailureAfterABadChoiceIsTheErrorReported) {
    FakePort port(7, true);
    port.openError = "Cannot open COM7";
    answer(TfrmComSelect::ResultOk);
    try {
        // Two failures meet here, no selection for COM7 and the reopen; the reopen's message is
        // the one caught.
        Communication1Click(port, catalog, prompts);
        FAIL();
    } catch (const KandeloError& error) {
        EXPECT_STREQ(error.what(), "Cannot open COM7");
    }
}

TEST_F(ComSelect, AskingForAPortOffersTheFirstAndCancelIsAnError) {
    answer(TfrmComSelect::ResultOk);
    EXPECT_EQ(askForPortNumber(catalog, prompts), 1);
    EXPECT_EQ(shownSelection, "COM1");

    answer(TfrmComSelect::ResultAbort);
    EXPECT_THROW(askForPortNumber(catalog, prompts), KandeloError);
    // A plain rejection counts as cancelling just as Abort does.
    answer(QDialog::Rejected);
    EXPECT_THROW(askForPortNumber(catalog, prompts), KandeloError);
}

} // namespace
