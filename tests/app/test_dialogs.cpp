// The connection dialog and the firmware update dialog, driven headless.
#include "app/ConnectDlg.h"
#include "app/UpgradeDlg.h"
#include "app/VRX530View.h"

#include "controls/ButtonRadio.h"
#include "controls/ConsoleStyle.h"
#include "controls/GroupBoxEx.h"
#include "controls/GradientProgressCtrl.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/Language.h"
#include "res/Skins.h"
#include "tests/support/TestDoubles.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Deadline.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

// Returns one QApplication that is built on the first call and reused by every later call. argc
// and argv are static because QApplication keeps references to them, so they must stay valid for
// as long as it lives.
QApplication &App()
{
    static int argc = 1;
    static char arg0[] = "test";
    static char *argv[] = {arg0, nullptr};
    // Never destroyed: cached skins and fonts outlive the tests.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

}  // namespace

// The dialog checks its radio from g_nLinkMode as it is built. Clicking USB disables the port
// list, and OK stores the new mode and clears g_bLinkModeUnchanged.
TEST(ConnectDialog, SerialModeSelectsComAndConfirmingUsbChangesTheMode)
{
    App();
    g_bChinese = 0;
    g_nLinkMode = LINK_SERIAL;
    CConnectDlg dlg;
    EXPECT_TRUE(dlg.ComRadio()->isChecked());
    EXPECT_TRUE(dlg.Ports()->isEnabled());
    dlg.UsbRadio()->click();
    EXPECT_FALSE(dlg.Ports()->isEnabled());
    dlg.OnOK();
    EXPECT_EQ(g_nLinkMode.load(), LINK_USB);
    EXPECT_EQ(g_bLinkModeUnchanged.load(), 0);
    // g_nLinkMode is process-wide, so it goes back to LINK_NONE here; otherwise later tests would
    // start in USB mode.
    g_nLinkMode = LINK_NONE;
}

// SetUiLanguage retitles and relabels an open dialog in place, with no reopening. The last switch
// back checks a control the Chinese step did not check, and it leaves English in place for the
// tests that follow.
TEST(ConnectDialog, FollowsALanguageSwitchWhileOpen)
{
    App();
    g_bChinese = 0;
    CConnectDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Link");
    SetUiLanguage(true);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("联机"));
    EXPECT_EQ(dlg.UsbRadio()->text(), QString::fromUtf8("使用USB连接到设备"));
    EXPECT_EQ(dlg.ComRadio()->text(), QString::fromUtf8("使用COM连接到设备"));
    SetUiLanguage(false);
    EXPECT_EQ(dlg.WifiRadio()->text(), "Use the WIFI connect to the device");
}

namespace {

// Each test keeps its USB in-use marks to itself, in memory; its lock files go to the test process's
// private settings folder, so tests may run in parallel.
struct IsolatedLinkState {
    // Installed for the life of the object and removed in the destructor, so the global never
    // points at a destroyed settings object.
    CMemorySettings settings;
    // As the first member of UpdateDialogRig it is built before the view and destroyed after it,
    // by C++ member order, so the view sees the memory settings for its whole life.
    IsolatedLinkState() { SetAppSettings(&settings); }
    ~IsolatedLinkState() { SetAppSettings(nullptr); }
};

// Two devices of the product on the bus: the first simulated device at its own path and, while
// plugged, a second one listed after it under another path.
struct TwoDeviceHid : IHidBackend {
    zksim::HidDevice &first;
    zksim::HidDevice &second;
    bool secondPresent = false;
    static std::string SecondPath() { return std::string(zksim::HidDevice::kPath) + "-second"; }
    TwoDeviceHid(zksim::HidDevice &a, zksim::HidDevice &b) : first(a), second(b) {}
    // Lists the first device's entries. Only while secondPresent is set, it adds the second
    // device's kPath entry renamed to SecondPath(). For example, with both present it returns
    // kPath, then kPath + "-second".
    std::vector<HidDeviceInfo> Enumerate() override
    {
        auto out = first.Enumerate();
        if (secondPresent)
            for (HidDeviceInfo info : second.Enumerate())
                if (info.path == zksim::HidDevice::kPath) {
                    info.path = SecondPath();
                    out.push_back(info);
                }
        return out;
    }
    // Maps the renamed path back to kPath on the second simulated device. It reports NotFound
    // while that device is absent, and any other path goes to the first device unchanged.
    std::unique_ptr<IHidHandle> Open(const std::string &path, OpenError &error) override
    {
        if (path == SecondPath()) {
            if (!secondPresent) {
                error = OpenError::NotFound;
                return nullptr;
            }
            return second.Open(zksim::HidDevice::kPath, error);
        }
        return first.Open(path, error);
    }
};

// Member order matters: each zksim::HidDevice refers to the Device declared just before it, and
// bus refers to both HidDevices. doc and view sit in unique_ptrs so TearDown can shut the view
// down and free it at a chosen point.
struct UpdateDialogRig : ::testing::Test {
    IsolatedLinkState isolated;
    zksim::Device dev;
    zksim::HidDevice hid{dev};
    zksim::Device dev2;
    zksim::HidDevice hid2{dev2};
    TwoDeviceHid bus{hid, hid2};
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped{boxes};
    std::unique_ptr<CKTV_Data> doc;
    std::unique_ptr<CVRX530View> view;
    std::string file;

    void SetUp() override
    {
        App();
        ResetDeviceImageGlobals();
        ResetLinkState();
        g_bChinese = 0;
        g_nLinkMode = LINK_NONE;
        doc = std::make_unique<CKTV_Data>();
        view = std::make_unique<CVRX530View>(*doc, &bus);
        view->Backend().Net().SetPinger([](const std::string &) { return false; });
        // Shortened waits, with limits scaled by 0.05, so a whole simulated update ends within the
        // test deadline.
        UpdateTimings t;
        t.usbFillerMs = 20;
        t.restartWaitMs = 20;
        t.limitScale = 0.05;
        view->Backend().Updater().SetTimings(t);
        file = (ScratchDir("dialogs") / "firmware.bin").string();
        // Writes a 20-byte firmware file whose first bytes are the header the dialog accepts;
        // WrongFileIsReportedAndNothingStarts overwrites it with a lowercase header that is
        // refused.
        FILE *f = std::fopen(file.c_str(), "wb");
        std::fwrite("WMCU0123456789abcdef", 1, 20, f);
        std::fclose(f);
    }
    void TearDown() override
    {
        // The view is shut down before it is destroyed, while the simulated buses it uses still
        // exist.
        view->Shutdown();
        view.reset();
    }
    // Runs the UI thread's events until pred holds; the bound only ends a failing wait.
    bool Until(const std::function<bool()> &pred, int ms = kTestDeadlineMs)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(5);
        }
        return true;
    }
};

}  // namespace

TEST_F(UpdateDialogRig, UpdateOverTheOnlyUsbDeviceEndsInSuccess)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    // Starts the update over the one plugged USB device; g_bUpdating rises before OnUpdate
    // returns.
    dlg.OnUpdate();
    EXPECT_EQ(g_bUpdating.load(), 1);
    // With this 20-byte file, 20 / 48 truncates to 0, so the expected upper bound is 0 + 6 = 6.
    EXPECT_EQ(dlg.Progress()->GetRangeUpper(), 20 / 48 + 6);
    // g_bUpdating is still 1 at this point, and that is what makes the second press do nothing.
    dlg.OnUpdate();  // a second press while updating starts nothing
    ASSERT_TRUE(Until([] { return g_bUpdating.load() == 0; }));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Update successfully");
    EXPECT_EQ(dlg.TipText(), "Update successfully");
    const auto stages = dev.Stages();
    // Exactly one 0x36 stage in the simulated device's record, and 0x39 as the last stage it saw.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), 0x36), 1);
    EXPECT_EQ(stages.back(), 0x39);
}

TEST_F(UpdateDialogRig, FollowsALanguageSwitchWhileOpen)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Device Firmware Update");
    SetUiLanguage(true);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("设备固件更新"));
    EXPECT_EQ(dlg.BrowseButton()->text(), QString::fromUtf8("浏览文件"));
    EXPECT_EQ(dlg.UpdateButton()->text(), QString::fromUtf8("更新"));
    EXPECT_EQ(dlg.QuitButton()->text(), QString::fromUtf8("退出"));
    SetUiLanguage(false);
    EXPECT_EQ(dlg.UpdateButton()->text(), "Update");
}

// The file frame's title on the dark dialog, as the program shows it (the console palette): drawn
// on the dialog's own ground, with no light box behind it, and readable at 4.5:1.
TEST_F(UpdateDialogRig, TheFileFramesTitleReadsOnTheDialogsOwnGround)
{
    // The palette is applied before the dialog is built, so the grab shows the colours the program
    // uses.
    ApplyConsolePalette(App());
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.show();
    for (const bool cn : {false, true}) {
        SetUiLanguage(cn);
        const CGroupBoxEx *frame = dlg.FileFrame();
        ASSERT_EQ(frame->Title(), QTr(StrId::UpdateFileFrame));
        const QImage img = dlg.grab().toImage();
        // Scales the logical point by devicePixelRatio, since the grabbed image has that many
        // pixels per logical unit.
        const auto pixel = [&img](QPoint p) { return img.pixelColor((QPointF(p) * img.devicePixelRatio()).toPoint()); };
        const QColor ground = dlg.palette().color(QPalette::Window);
        const auto [x0, x1] = frame->TitleGap();
        // The origin for the pixel offsets below: the frame's left edge, at the height of its top
        // line.
        const QPoint at = frame->pos() + QPoint(0, frame->TopLineY());
        // Beside and above the words, where a box behind them would show.
        for (const QPoint p : {QPoint(x0 - 2, -4), QPoint(x1 + 1, -4), QPoint(x0 - 2, -7), QPoint((x0 + x1) / 2, -8)})
            EXPECT_EQ(pixel(at + p).name().toStdString(), ground.name().toStdString())
                << (cn ? "zh" : "en") << " at " << p.x() << "," << p.y();
        // best only rises, so a title with no pixel differing from the ground stays at 1 and fails
        // the contrast check.
        double best = 1;
        int light = 0;
        for (int y = -7; y <= 7; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = pixel(at + QPoint(x, y));
                best = std::max(best, Skins::Contrast(c, ground));
                // Counts pixels with lightness above 150; more than 20 of them shows light words
                // rather than a few antialiased edges.
                light += c.lightness() > 150;
            }
        EXPECT_GE(best, Skins::MinTextContrast) << (cn ? "zh" : "en");
        EXPECT_GT(light, 20) << "light words on the dark ground";
    }
    SetUiLanguage(false);
}

// The view's command opens the dialog and its Quit button closes it, again and again: nothing of
// it stays behind with the view or the link (LeakSanitizer checks the rest under CI's ASan build).
TEST_F(UpdateDialogRig, EachOpeningLeavesNothingBehind)
{
    // Counts every QObject under the view, including dialogs still parented to it.
    const auto objects = [&] { return view->findChildren<QObject *>().size(); };
    // The baseline is taken after the first opening, so objects created once on first use do not
    // count as left behind.
    qsizetype before = -1;
    for (int i = 0; i < 3; ++i) {
        bool opened = false;
        // A zero-delay timer fires only once an event loop runs, which is the modal loop
        // OnFirmwareUpdate enters; there it finds the dialog and clicks Quit.
        QTimer::singleShot(0, view.get(), [&] {
            auto *dlg = qobject_cast<CUpgradeDlg *>(QApplication::activeModalWidget());
            opened = dlg != nullptr;
            if (dlg)
                QTest::mouseClick(dlg->QuitButton(), Qt::LeftButton);
        });
        view->OnFirmwareUpdate();
        // Runs pending deleteLater deletions before counting; without it, objects already
        // scheduled for deletion would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(opened);
        EXPECT_EQ(g_pUpdateBar.load(), nullptr);
        EXPECT_EQ(g_pUpdateTip.load(), nullptr);
        EXPECT_FALSE(view->UpdateDialogOpen());
        if (before < 0)
            before = objects();
        EXPECT_EQ(objects(), before) << "opening " << i + 1;
    }
}

TEST_F(UpdateDialogRig, TwoDevicesAndTheNetworkArePoppedUpAndTheSecondDeviceIsUpdated)
{
    // A loopback server speaking for dev, so the network address is a third choice next to the two
    // USB devices.
    zksim::TcpServer server{dev};
    g_strWifiIp = std::string("127.0.0.1");
    g_nWifiPort = server.Port();
    bus.secondPresent = true;
    CNet_Socket &net = view->Backend().Net();
    net.SetPinger([](const std::string &) { return true; });
    net.SetCheckPause(20);
    view->Backend().StartPing();
    // Not pumped: the reachability notice would open the network link before the test presses Update.
    for (int i = 0; i < 6000 && !net.IsReachable(); ++i)
        QTest::qSleep(10);
    ASSERT_TRUE(net.IsReachable());

    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    std::vector<std::pair<int, std::string>> offered;
    dlg.popup = [&](const std::vector<std::pair<int, std::string>> &items) {
        offered = items;
        // Picks the second USB entry, the way a user would from the popup.
        return ID_LINK_USB_FIRST + 1;  // USB2
    };
    dlg.OnUpdate();
    const std::vector<std::pair<int, std::string>> expected = {
        {ID_LINK_USB_FIRST, "USB1"}, {ID_LINK_USB_FIRST + 1, "USB2"}, {ID_LINK_NETWORK, "127.0.0.1"}};
    EXPECT_EQ(offered, expected);
    // Choosing USB2 sets the device path to the renamed path, which TwoDeviceHid::Open sends to
    // dev2.
    EXPECT_EQ(g_strDevicePath.Get(), TwoDeviceHid::SecondPath());
    ASSERT_TRUE(Until([] { return g_bUpdating.load() == 0; }));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Update successfully");
    EXPECT_TRUE(dev.Stages().empty()) << "the first device is left alone";
    const auto stages = dev2.Stages();
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), 0x39);
    // Stops the ping started above before the view is torn down.
    view->Backend().Net().StopPing(true);
}

TEST_F(UpdateDialogRig, LinkOpeningOnTheThirdPollTickStopsThePolling)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    // With the device unplugged, StartUsbUpdate polls for it instead of updating at once.
    hid.Unplug();
    dlg.StartUsbUpdate(zksim::HidDevice::kPath);
    EXPECT_EQ(g_bUpdatePolling.load(), 1);
    EXPECT_EQ(g_bUpdating.load(), 0);
    dlg.OnPollTick(0, false);
    dlg.OnPollTick(1, false);
    EXPECT_EQ(g_bUpdatePolling.load(), 1);
    hid.Replug();
    // The device is back by tick 2, so the link opens, polling ends, its thread stops, and the
    // update itself starts.
    dlg.OnPollTick(2, false);
    EXPECT_EQ(g_bUpdatePolling.load(), 0);
    EXPECT_EQ(g_bUpdating.load(), 1);
    EXPECT_FALSE(dlg.PollThread().IsRunning());
    EXPECT_EQ(dlg.Progress()->GetRangeUpper(), 6);
    ASSERT_TRUE(Until([] { return g_bUpdating.load() == 0; }));
}

TEST_F(UpdateDialogRig, LastPollFailureShowsTheFailedTip)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    hid.Unplug();
    dlg.StartUsbUpdate(zksim::HidDevice::kPath);
    // A tick passed true while the device is still absent ends the polling with the failed tip.
    dlg.OnPollTick(20, true);
    EXPECT_EQ(g_bUpdatePolling.load(), 0);
    EXPECT_EQ(dlg.TipText(), "The firmware update failed");
    // No link mode is left without a link: the device that comes back is opened as usual.
    EXPECT_EQ(g_nLinkMode.load(), LINK_NONE);
    hid.Replug();
    // The device is replugged and reported to the controller, which opens a USB link as usual.
    view->Controller().OnDeviceChange(true, zksim::HidDevice::kPath);
    EXPECT_TRUE(view->Controller().Connected());
    EXPECT_EQ(g_nLinkMode.load(), LINK_USB);
}

TEST_F(UpdateDialogRig, AnUpdateOverWifiThatCannotReachTheDeviceShowsTheWifiHintBeforeTheFailure)
{
    g_bChinese = 1;
    CNet_Socket &net = view->Backend().Net();
    // The device's address does not answer; or it answers, but its Wi-Fi module refuses the
    // connection (the simulated module has stopped serving on its loopback port).
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "the module refuses" : "no answer");
        zksim::TcpServer server{dev};
        g_strWifiIp = std::string("127.0.0.1");
        g_nWifiPort = server.Port();
        // Stopped at once, so connections to its port are refused while the address may still
        // answer pings.
        server.Stop();
        net.SetPinger([answers](const std::string &) { return answers; });
        if (answers) {
            net.SetCheckPause(20);
            view->Backend().StartPing();
            for (int i = 0; i < 6000 && !net.IsReachable(); ++i)
                QTest::qSleep(10);
            ASSERT_TRUE(net.IsReachable());
            // Pinging stops once the address is reachable, so no further notices arrive during the
            // update.
            view->Backend().Net().StopPing(true);
            // The address that started to answer has the view try the network link at once.
            ASSERT_TRUE(Until([&] { return !boxes.Shown().empty(); }));
        }
        // Drops the boxes from the view's own attempt, so only the update's boxes are counted
        // below.
        boxes.Clear();

        CUpgradeDlg dlg(view->UpdateLink());
        dlg.FileEdit()->setText(QString::fromStdString(file));
        dlg.StartNetworkUpdate();
        ASSERT_EQ(g_bUpdatePolling.load(), 1);
        dlg.OnPollTick(20, true);
        // The box with code 2001 is the last one the failed update shows, so waiting for it covers
        // both boxes.
        ASSERT_TRUE(Until([&] {
            const auto shown = boxes.Shown();
            return std::any_of(shown.begin(), shown.end(), [](const auto &b) { return b.code == 2001; });
        }));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        // rfind with position 0 only matches at the start, so this checks that the hint text
        // begins the box.
        EXPECT_EQ(shown[0].text.rfind("连接失败  请检查WIFI是否已连接到设备", 0), 0u) << shown[0].text;
        EXPECT_EQ(shown[0].code, 2000);
        EXPECT_EQ(shown[1].text, "固件更新失败");
        EXPECT_EQ(shown[1].code, 2001);
        EXPECT_EQ(g_nLinkMode.load(), LINK_NONE) << "no link mode stays behind";
    }
    // g_bChinese is process-wide and goes back to English for the tests that follow.
    g_bChinese = 0;
}

TEST_F(UpdateDialogRig, QuitWhilePollingLeavesNoLinkMode)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    hid.Unplug();
    dlg.StartUsbUpdate(zksim::HidDevice::kPath);
    ASSERT_EQ(g_bUpdatePolling.load(), 1);
    // Quitting while polling ends the polling and leaves no link mode set.
    dlg.OnQuit();
    EXPECT_EQ(g_bUpdatePolling.load(), 0);
    EXPECT_EQ(g_nLinkMode.load(), LINK_NONE);
}

TEST_F(UpdateDialogRig, WrongFileIsReportedAndNothingStarts)
{
    CUpgradeDlg dlg(view->UpdateLink());
    FILE *f = std::fopen(file.c_str(), "wb");
    // Same name and place, but a lowercase 8-byte header, so the file check rejects it before any
    // link is opened.
    std::fwrite("wmcu0123", 1, 8, f);
    std::fclose(f);
    dlg.FileEdit()->setText(QString::fromStdString(file));
    dlg.OnUpdate();
    EXPECT_EQ(g_bUpdating.load(), 0);
    EXPECT_EQ(g_bUpdatePolling.load(), 0);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Update file error!");
    EXPECT_EQ(boxes.Shown().back().code, -3);
}

TEST_F(UpdateDialogRig, EnterAndEscapeNeitherPressAButtonNorClose)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, kTestDeadlineMs));
    dlg.UpdateButton()->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Keys go to the focused widget, or to the dialog if nothing has focus in this headless
        // run.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, key);
        EXPECT_EQ(g_bUpdating.load(), 0) << key;
        EXPECT_TRUE(dlg.isVisible()) << key;
        // A result of 0 means neither accept nor reject was called.
        EXPECT_EQ(dlg.result(), 0) << key;
        dlg.UpdateButton()->setFocus();
    }
    EXPECT_TRUE(boxes.Shown().empty());
    dlg.hide();
}

TEST_F(UpdateDialogRig, QuitDuringAnUpdateAsksAndAbortsOnYes)
{
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.FileEdit()->setText(QString::fromStdString(file));
    // Pretends an update is running, so Quit asks before it does anything.
    g_bUpdating = 1;
    boxes.PushAnswer(IDNO);
    dlg.OnQuit();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(boxes.Shown()[0].code, -5);
    EXPECT_EQ(g_bUpdating.load(), 1) << "No keeps the update running";
    // The window's close box asks the same question.
    boxes.PushAnswer(IDNO);
    dlg.close();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, boxes.Shown()[0].text);
    EXPECT_EQ(g_bUpdating.load(), 1);
    // Answers are queued in order: No, No, then Yes for this third question.
    boxes.PushAnswer(IDYES);
    dlg.OnQuit();
    EXPECT_EQ(g_bUpdating.load(), 0);
    EXPECT_EQ(g_bUpdateCancelled.load(), 0);
    // Three questions and then the failure box shown after Yes aborts the update.
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[3].text, "The firmware update failed!");
}

TEST_F(UpdateDialogRig, ChosenFirmwareFileAndItsFolderAreSavedUnderDspMcu)
{
    CMemorySettings memory;
    // The lambda supplies the default documents folder; the path is never opened, only stored and
    // compared.
    CProgramSettings settings(&memory, [] { return std::string("/nonexistent/Documents"); });
    settings.SetFolder(FOLDER_FIRMWARE, "/nonexistent/Documents");
    settings.LoadDspMcuSettings();  // first start: the group with its defaults
    g_strFirmwareFile = "";
    CUpgradeDlg dlg(view->UpdateLink());
    dlg.settings = &settings;
    std::string offered;
    // Stands in for the file picker: it records the folder offered and returns the chosen file.
    dlg.openFile = [&](const std::string &folder) {
        offered = folder;
        return file;
    };
    // Accepting the file stores its full name and its folder under DspMcu, and makes that folder
    // the firmware folder.
    ASSERT_TRUE(dlg.ChooseFirmwareFile());
    EXPECT_EQ(offered, "/nonexistent/Documents");
    const std::string folder = std::filesystem::path(file).parent_path().string();
    EXPECT_EQ(g_strFirmwareFile.Get(), file);
    EXPECT_EQ(memory.ReadString("DspMcu", "Name"), file);
    EXPECT_EQ(memory.ReadString("DspMcu", "Path"), folder);
    EXPECT_EQ(settings.Folder(FOLDER_FIRMWARE), folder);

    // A file of another kind is refused and nothing is stored; a cancel changes nothing either.
    dlg.openFile = [](const std::string &) { return std::string("/tmp/other/fw.hex"); };
    EXPECT_FALSE(dlg.ChooseFirmwareFile());
    dlg.openFile = [](const std::string &) { return std::string(); };
    EXPECT_FALSE(dlg.ChooseFirmwareFile());
    EXPECT_EQ(memory.ReadString("DspMcu", "Name"), file);
    EXPECT_EQ(settings.Folder(FOLDER_FIRMWARE), folder);
    // g_strFirmwareFile is process-wide and is cleared so later tests start without a chosen file.
    g_strFirmwareFile = "";
}
