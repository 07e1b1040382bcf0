// The advanced settings dialog and its limiter panel, driven as a user does: the network address
// and port with their checks, the mixer and input-option values, the main-source menu, the
// output list with its link marks and the limiter fields.

#include "controls/BitButton.h"
#include "controls/DisplayDlg.h"
#include "controls/ListCtrlCl.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ModeItemTable.h"
#include "panels/input/Adv_Seting.h"
#include "panels/output/COM_EXT_LIMStatic.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "protocol/CommandFrame.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Records each overridden call as a short string, so a test can compare the exact order of queued
// commands and pending block marks that the dialog produced.
struct RecordingSync : CQuietDeviceSync {
    std::vector<std::string> calls;
    void QueueDeviceCommand(int command, int) override { calls.push_back("queue " + std::to_string(command)); }
    void SetPendingBlock5(int f) override { calls.push_back("block5 " + std::to_string(f)); }
    void SetPendingBlock2(int f) override { calls.push_back("block2 " + std::to_string(f)); }
};

// The constructor puts the device image, mode table, network address, port 8899 and English text
// in a known state. The destructor restores the globals, the link groups and the default port, so
// no test leaks state into the next.
class AdvSettings : public ::testing::Test {
protected:
    AdvSettings()
    {
        ResetDeviceImageGlobals();
        g_ModeItemTable.Init();
        g_strWifiIp.Set(g_strDefaultWifiIp);
        g_nWifiPort = 8899;
        g_bChinese = 0;
        // Open calls InitDialog after this point, so the dialog's limiter fields read and write
        // this fixture's tree.
        dlg.m_pRoot = &root;
    }
    ~AdvSettings() override
    {
        ResetDeviceImageGlobals();
        g_bAnyLink = 0;
        for (auto &g : g_LinkGroups)
            g = 0;
        g_strWifiIp.Set(g_strDefaultWifiIp);
        g_nWifiPort = kDefaultWifiPort;
    }
    // A failed wait ends only this helper, not the test, because ASSERT returns from the function
    // it is written in.
    void Open()
    {
        dlg.InitDialog();
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }, kTestDeadlineMs));
    }
    // The first processEvents lets the focus take effect before typing. Selecting all makes the
    // typed text replace a line edit's value. Return commits the value, and the last processEvents
    // lets the dialog's handlers run before the caller checks the result.
    void Type(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        QCoreApplication::processEvents();
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString Text(int id) { return dlg.Edit(id)->text(); }

    // Members are built in order of declaration, so sync, pages and boxes exist before dlg, which
    // takes them by reference, and they are destroyed after it.
    QApplication &app = QtTestApp();
    CMemorySettings settings;
    ScopedAppSettings scoped{settings};
    RecordingSync sync;
    CPageRegistry pages;
    CScriptedMessageBox boxes;
    CKTV_Data root;
    CAdv_Seting dlg{sync, pages, boxes};
};

TEST_F(AdvSettings, ApplyTakesAnIpv4AddressAndAPortAndRefusesAnythingElse)
{
    Open();
    struct Case {
        const char *address;
        const char *port;
        bool taken;
    } cases[] = {
        {"127.0.0.1", "5000", true},     {"127.1.2.3", "65535", true}   , {"127.0.0", "8899", false},
        {"127.0.0.256", "8899", false}, {"1.2.3.4.5", "8899", false},     {"", "8899", false},
        {"127..0.1", "8899", false},   {"127.0.0.1", "0", false},      {"127.0.0.1", "", false},
    };
    // Each case starts from the default address, port 8899, an empty network group and no message
    // boxes, so one case's outcome cannot feed the next.
    for (const auto &c : cases) {
        g_strWifiIp.Set(g_strDefaultWifiIp);
        g_nWifiPort = 8899;
        settings.RemoveGroup(kNetworkGroup);
        boxes.Clear();
        dlg.AddressEdit()->setText(QString::fromLatin1(c.address));
        dlg.PortEdit()->setText(QString::fromLatin1(c.port));
        EXPECT_EQ(dlg.OnApply(), c.taken) << c.address << ":" << c.port;
        if (c.taken) {
            EXPECT_EQ(g_strWifiIp.Get(), c.address);
            EXPECT_EQ(g_nWifiPort.load(), std::stoi(c.port));
            EXPECT_EQ(settings.ReadString(kNetworkGroup, kNetworkAddressKey), c.address);
            EXPECT_EQ(settings.ReadInt(kNetworkGroup, kNetworkPortKey, 0), std::stoi(c.port));
            EXPECT_TRUE(boxes.Shown().empty());
        } else {
            EXPECT_EQ(g_strWifiIp.Get(), g_strDefaultWifiIp) << c.address << ":" << c.port;
            EXPECT_EQ(g_nWifiPort.load(), 8899);
            EXPECT_TRUE(settings.Keys(kNetworkGroup).empty()) << "nothing saved";
            // ASSERT stops the loop at the first refused case that shows no box or more than one.
            ASSERT_EQ(boxes.Shown().size(), 1u);
        }
    }
}

// Typing 70000 is clamped to 65535 and enables Apply. ShowNetworkSettings reloads the fields and
// disables Apply again. An emptied port becomes 1 once the focus leaves it.
TEST_F(AdvSettings, ThePortIsHeldWithinItsRangeWhileTypedAndApplyFollowsChanges)
{
    Open();
    EXPECT_FALSE(dlg.Button(CAdv_Seting::IDC_APPLY)->isEnabled());
    Type(dlg.PortEdit(), QStringLiteral("70000"));
    EXPECT_EQ(dlg.PortEdit()->text(), QStringLiteral("65535"));
    EXPECT_TRUE(dlg.Button(CAdv_Seting::IDC_APPLY)->isEnabled());

    dlg.ShowNetworkSettings();
    EXPECT_FALSE(dlg.Button(CAdv_Seting::IDC_APPLY)->isEnabled());
    dlg.PortEdit()->setFocus();
    QCoreApplication::processEvents();
    dlg.PortEdit()->selectAll();
    QTest::keyClick(dlg.PortEdit(), Qt::Key_Delete);
    dlg.Edit(CAdv_Seting::IDC_THRESHOLD)->setFocus();  // leaving an empty port
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.PortEdit()->text(), QStringLiteral("1"));

    // Apply with an unchanged address still stores address and port.
    dlg.ShowNetworkSettings();
    // A click on the disabled button does nothing, so the settings stay empty. Calling OnApply
    // directly still stores the unchanged address.
    QTest::mouseClick(dlg.Button(CAdv_Seting::IDC_APPLY), Qt::LeftButton);  // disabled: nothing
    EXPECT_TRUE(settings.Keys(kNetworkGroup).empty());
    EXPECT_TRUE(dlg.OnApply());
    EXPECT_EQ(settings.ReadString(kNetworkGroup, kNetworkAddressKey), g_strDefaultWifiIp);
}

// Typing -50 into the threshold stores 70, and 0.25 s of group delay stores 25. The sync then sees
// block 2 marked before block 5.
TEST_F(AdvSettings, MixerAndInputOptionValuesMarkTheirBlocks)
{
    Open();
    EXPECT_EQ(Text(CAdv_Seting::IDC_THRESHOLD), QStringLiteral("-65dBu"));
    EXPECT_EQ(Text(CAdv_Seting::IDC_ATTEN), QStringLiteral("-12dB"));
    Type(dlg.Edit(CAdv_Seting::IDC_THRESHOLD), QStringLiteral("-50"));
    EXPECT_EQ(g_nNoiseParam1.load(), 70);
    Type(dlg.Edit(CAdv_Seting::IDC_GROUP_DELAY), QStringLiteral("0.25"));
    EXPECT_EQ(g_nSys5Byte2.load(), 25);
    EXPECT_EQ(sync.calls, (std::vector<std::string>{"block2 1", "block5 1"}));

    // The noise threshold: its current value marks nothing; 0 is OFF in bytes 3 and 7.
    sync.calls.clear();
    // The spin is set to the value it already holds, so the command must mark no block.
    dlg.Spin(CAdv_Seting::IDC_NOISE_SPIN)->SetPos(g_nSys5Byte3.load());
    dlg.OnCommand(CAdv_Seting::IDC_NOISE_SPIN);
    EXPECT_TRUE(sync.calls.empty());
    // Both bytes start at 40, so setting the spin to 0 shows that both are cleared.
    g_nSys5Byte3 = 40;
    g_nSys5Byte7 = 40;
    dlg.Spin(CAdv_Seting::IDC_NOISE_SPIN)->SetPos(0);
    dlg.OnCommand(CAdv_Seting::IDC_NOISE_SPIN);
    EXPECT_EQ(Text(CAdv_Seting::IDC_NOISE), QStringLiteral("OFF"));
    EXPECT_EQ(g_nSys5Byte3.load(), 0);
    EXPECT_EQ(g_nSys5Byte7.load(), 0);
    EXPECT_EQ(sync.calls, (std::vector<std::string>{"block5 1"}));
}

// Picking the source that is already current queues nothing. Picking another one updates
// mainSource and queues SYS_INPUT once. The menu has seven entries, and the second reads
// "Hi.Level" because the fixture sets English.
TEST_F(AdvSettings, TheSourceMenuQueuesTheInputBlockOnlyForAnotherSource)
{
    Open();
    g_ModeItemTable.mainSource = 6;
    dlg.OnSourcePicked(6);
    EXPECT_TRUE(sync.calls.empty());
    dlg.OnSourcePicked(0);
    EXPECT_EQ(g_ModeItemTable.mainSource, 0);
    EXPECT_EQ(sync.calls, (std::vector<std::string>{"queue " + std::to_string(SYS_INPUT)}));
    ASSERT_EQ(dlg.SourceMenu()->actions().size(), 7);
    EXPECT_EQ(dlg.SourceMenu()->actions()[1]->text(), QStringLiteral("Hi.Level"));
}

TEST_F(AdvSettings, TheListMarksTheSelectedOutputAndItsLinkGroup)
{
    // Outputs 1 and 2 share link group 4. These are set before Open so the first fill of the list
    // already sees them.
    g_bAnyLink = 1;
    g_LinkGroups[1] = 4;
    g_LinkGroups[2] = 4;
    Open();
    CListCtrlCl *list = dlg.List();
    // Gives one character per row for rows 0 to 7: 'x' where the cell has text, '.' where it is
    // empty.
    const auto marks = [&](int col) {
        std::string s;
        for (int r = 0; r < 8; ++r)
            s += list->GetItemText(r, col).isEmpty() ? '.' : 'x';
        return s;
    };
    // Row 0 is selected after opening. A click on row 1 marks row 1 and its linked row 2 in column
    // 2. Only row 2 gets the red "Link" cell in column 3, and the curve follows to channel 1.
    EXPECT_EQ(marks(2), "x.......");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 0)).center());
    EXPECT_EQ(dlg.SelectedRow(), 1);
    EXPECT_EQ(marks(2), ".xx.....");
    EXPECT_EQ(marks(3), "..x.....");
    EXPECT_EQ(list->GetItemText(2, 3), QStringLiteral("Link"));
    EXPECT_EQ(list->CellBackColour(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(dlg.Curve()->GetChannel(), 1);

    // The selected row again, and a click below the rows, change nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 0)).center());
    // Below the last row, whatever the face's height makes of the rows.
    const int belowRows = list->visualItemRect(list->item(7, 0)).bottom() + 2;
    // The click below the rows happens only if the viewport has room under row 7. Otherwise only
    // the repeated click on row 1 is checked.
    if (belowRows < list->viewport()->height())
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, belowRows));
    EXPECT_EQ(dlg.SelectedRow(), 1);
    EXPECT_EQ(marks(2), ".xx.....");
    EXPECT_EQ(marks(3), "..x.....");
}

TEST_F(AdvSettings, LimiterFieldsShowAndWriteTheSelectedOutputsLimiter)
{
    Open();
    struct Case {
        int code;
        const char *text;
    } attacks[] = {{0, "0.3ms"}, {6, "0.9ms"}, {7, "1ms"}, {206, "200ms"}};
    for (const auto &c : attacks) {
        dlg.Spin(CAdv_Seting::IDC_LIM_ATTACK_SPIN)->SetPos(c.code);
        EXPECT_EQ(Text(CAdv_Seting::IDC_LIM_ATTACK).toStdString(), c.text);
    }

    // Row 3 is selected so that the limiter edits write output 3's record. Typing OFF stores 420,
    // shows OFF in both the threshold and level fields, and sets the curve's threshold to 420.
    dlg.SelectRow(3);
    Type(dlg.Edit(CAdv_Seting::IDC_LIM_THRESHOLD), QStringLiteral("OFF"));
    EXPECT_EQ(root.GetOut(3)->GetLimitThreshold(), 420);
    EXPECT_EQ(Text(CAdv_Seting::IDC_LIM_THRESHOLD), QStringLiteral("OFF"));
    EXPECT_EQ(Text(CAdv_Seting::IDC_LIM_LEVEL), QStringLiteral("OFF"));
    EXPECT_EQ(dlg.Curve()->GetThreshold(), 420);

    // The release field shows milliseconds; the record keeps them less 50, as the device does.
    Type(dlg.Edit(CAdv_Seting::IDC_LIM_RELEASE), QStringLiteral("300"));
    // Typing 300 ms stores 250. Selecting row 0 and then row 3 makes the field reload from the
    // record, which shows 300ms again.
    EXPECT_EQ(root.GetOut(3)->GetLimitRelease(), 250);
    dlg.SelectRow(0);
    dlg.SelectRow(3);
    EXPECT_EQ(Text(CAdv_Seting::IDC_LIM_RELEASE), QStringLiteral("300ms"));
}

TEST_F(AdvSettings, TheModuleResetQueuesItsCommandAndItsPopupKeepsTheDialogDisabled)
{
    Open();
    // The device button is enabled first so that the click reaches its handler.
    dlg.EnableDeviceButton(true);
    QTest::mouseClick(dlg.Button(CAdv_Seting::IDC_LOAD_DEFAULT), Qt::LeftButton);
    EXPECT_EQ(sync.calls, (std::vector<std::string>{"queue " + std::to_string(SYS_WIFI_RESET)}));
    QWidget owner;
    // The popup has another widget as its parent, yet showing it disables the advanced dialog and
    // not that parent. Hiding it enables the dialog again.
    CDisplayDlg popup(&owner);
    popup.SetFactoryResetMode();
    popup.Show(1);
    EXPECT_FALSE(dlg.isEnabled());
    EXPECT_TRUE(owner.isEnabled());
    popup.Hide();
    EXPECT_TRUE(dlg.isEnabled());
}

TEST_F(AdvSettings, TheViewReachesTheDialogWhileItExistsAndAReadReloadsIt)
{
    {
        // The inner scope destroys other before the final check. Its InitDialog registers it in
        // g_pAdvSetingDlg, so calls on the page registry reach it. The fixture's dlg is never
        // initialised here, so the pointer is null after other is gone.
        CAdv_Seting other(sync, pages, boxes);
        other.m_pRoot = &root;
        other.InitDialog();
        EXPECT_EQ(g_pAdvSetingDlg, &other);
        // A delay byte of 50 shows as 0.50s. With the alternate input mode off, the threshold edit
        // is disabled.
        g_nSys5Byte2 = 50;
        g_bAltInputMode = 0;
        pages.ReloadAdvancedSettings();
        EXPECT_EQ(other.Edit(CAdv_Seting::IDC_GROUP_DELAY)->text(), QStringLiteral("0.50s"));
        EXPECT_FALSE(other.Edit(CAdv_Seting::IDC_THRESHOLD)->isEnabled()) << "not in the alternate input mode";
        pages.EnableAdvancedDeviceButton(true);
        EXPECT_TRUE(other.Button(CAdv_Seting::IDC_LOAD_DEFAULT)->isEnabled());
        g_strWifiIp.Set("127.0.0.9");
        pages.ShowNetworkSettings();
        EXPECT_EQ(other.AddressEdit()->text(), QStringLiteral("127.0.0.9"));
    }
    EXPECT_EQ(g_pAdvSetingDlg, nullptr);
}

}  // namespace
