// The main view's commands: the Data and Options popups, the exit prompt and the close paths, help,
// the version dialog and the hidden buttons. Headless; the device is the simulator behind the
// in-process HID transport.
#include "app/AboutDlg.h"
#include "app/DataViewDlg.h"
#include "app/HelpFile.h"
#include "app/SaveData_Dlg.h"
#include "app/VRX530View.h"
#include "app/VersionDlg.h"
#include "app/ViewMenus.h"
#include "controls/ListCtrlCl.h"
#include "controls/MessageBox.h"
#include "controls/NumSpin.h"
#include "controls/TransparentStatic.h"
#include "controls/XPButton.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/InitGlobalData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "panels/input/CurSYSDlg.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/Language.h"
#include "protocol/CommandFrame.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/Deadline.h"
#include "tests/support/TestDoubles.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs `act` once on the first window that `find` gives while the event loop runs (a modal dialog
// or a popup the code under test opens); stops watching when it goes out of scope.
class Watch {
public:
    // A 10 ms timer polls `find`. The timer is stopped before `act` runs, so a nested event loop
    // started inside `act` (clicks, waits, a popup's exec) cannot fire it again. That makes `act`
    // run at most once.
    template <class Find, class Act>
    Watch(Find find, Act act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, find, act] {
            if (auto *w = find()) {
                m_timer.stop();
                act(w);
            }
        });
        m_timer.start(10);
    }

private:
    // QTimer can be neither copied nor moved. A Watch therefore reaches its caller only through
    // guaranteed copy elision, which also keeps the captured `this` pointing at the object the
    // caller holds. Destroying the Watch ends the polling.
    QTimer m_timer;
};

template <class T, class Act>
Watch WhenModal(Act act)
{
    // Acts only when the active modal widget is of type T; any other modal window is ignored.
    return Watch([] { return qobject_cast<T *>(QApplication::activeModalWidget()); }, act);
}

template <class Act>
Watch WhenPopup(Act act)
{
    // Fires on whichever QMenu is the active popup.
    return Watch([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, act);
}

// Records each preset command that is called. SavePresetFile hands back `saveResult`, which lets a
// test choose among saved (1), cancelled (0) and failed (-1).
struct PresetCommands : IPresetCommands {
    int saveResult = 1;
    int saves = 0, loads = 0, allLoads = 0;
    // The comma operator increments the counter and then returns the scripted result.
    int SavePresetFile() override { return ++saves, saveResult; }
    bool LoadPresetFile() override { return ++loads, true; }
    bool WriteAllPresetsFile() override { return true; }
    bool LoadAllPresetsFile() override { return ++allLoads, true; }
    // Always reports that no file was chosen.
    bool ChooseAllPresetsFile() override { return false; }
};

class ViewCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        InitGlobalData();
        ResetDeviceImageGlobals();
        ResetLinkState();
        g_bChinese = 0;
        g_nLinkMode = LINK_NONE;
        // The pinger always fails, so the network reachability check never finds a device;
        // connections go through the simulated HID device instead.
        view.Backend().Net().SetPinger([](const std::string &) { return false; });
        view.SetPresetCommands(&presets);
        view.resize(1204, 699);
        view.show();
    }
    void TearDown() override
    {
        // The view's worker is stopped here, before the fixture's members are destroyed.
        view.Shutdown();
        SetUiLanguage(false);
    }
    // The auto-connect is asynchronous, so success means the device is online and no transfer is
    // still running.
    bool Connect()
    {
        view.Controller().OnAutoConnect();
        return WaitUntil([] { return g_bDeviceOnline.load() && !g_bTransferring.load(); }, kTestDeadlineMs);
    }
    int Writes(int channel)
    {
        int n = 0;
        // The bool sum adds 1 for each system-object write request on that channel.
        for (const auto &f : dev.Requests())
            n += f.cmd == CMD_WRITE && f.type == OBJ_SYSTEM && f.channel == channel;
        return n;
    }

    // Members are built in declaration order and destroyed in reverse. The application, the
    // settings and the message-box service exist before the view, and the device exists before the
    // HID transport that wraps it. The view is declared last, so it is destroyed first.
    QApplication &app = QtTestApp();
    CMemorySettings settings;
    ScopedAppSettings scopedSettings{settings};
    // Message boxes in the view are answered by this scripted service for as long as the fixture
    // lives.
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scopedBoxes{boxes};
    zksim::Device dev;
    zksim::HidDevice hid{dev};
    CKTV_Data doc;
    PresetCommands presets;
    CVRX530View view{doc, &hid};
};

}  // namespace

// ---- popups ------------------------------------------------------------------------------------

TEST_F(ViewCommands, PopupsHoldTheirCommandsInOrderWithTextsOfTheLanguage)
{
    view.PrepareDataMenu();
    // Command 0 is a no-op. It is called to show that it does nothing to the menus.
    view.OnViewCommand(0);  // nothing
    const auto commands = [](QMenu *m) {
        std::vector<int> ids;
        for (QAction *a : m->actions())
            ids.push_back(a->isSeparator() ? -1 : CViewPopupMenu::CommandOf(a));
        return ids;
    };
    EXPECT_EQ(commands(view.DataMenu()), (std::vector<int>{720, 721, 722, -1, 723, 725, -1, 724, 726}));
    EXPECT_EQ(commands(view.OptionsMenu()), (std::vector<int>{729, 727, 738, 730, 731}))
        << "Advanced (728) is not offered";

    struct Row {
        int id;
        const char *zh, *en;
    };
    const Row rows[] = {
        {720, "加载 机器预置场景(&E)", "Load Machine Preset(&E)"},
        {725, "另存为 电脑上场景文件(&S)", "Save As PC Presets File(&S)"},
        {726, "保存 整机场景", "Save All Presets"},
        {729, "English", "Chinese"},  // the other language (this system is not zh_CN)
        {730, "帮助(&F)", "Help(&F)"},
        {731, "关于(&A)...", "About(&A)"},
    };
    // The language item's text depends on the system locale, so this test needs a locale other
    // than zh_CN.
    ASSERT_FALSE(SystemLocaleIsChineseChina());
    for (bool chinese : {true, false}) {
        SetUiLanguage(chinese);
        for (const Row &r : rows) {
            // Ids from 727 up are in the Options menu; the lower ones are in the Data menu.
            QMenu *menu = r.id >= 727 ? view.OptionsMenu() : view.DataMenu();
            EXPECT_EQ(static_cast<CViewPopupMenu *>(menu)->ActionOf(r.id)->text(),
                      QString::fromUtf8(chinese ? r.zh : r.en))
                << r.id;
        }
    }
}

TEST_F(ViewCommands, DataItemsNeedingADeviceCannotBeChosenOfflineButLookNormal)
{
    for (bool connected : {false, true}) {
        if (connected) {
            ASSERT_TRUE(Connect());
        }
        view.PrepareDataMenu();
        CViewPopupMenu *menu = view.DataMenu();
        for (int id : {720, 721, 722, 723, 724, 725, 726}) {
            QAction *a = menu->ActionOf(id);
            // Only 723 and 725, loading and saving a PC presets file, work without a device.
            const bool needsDevice = id != 723 && id != 725;
            EXPECT_EQ(CViewPopupMenu::IsBlocked(a), needsDevice && !connected) << id << " connected " << connected;
            // Blocked items stay enabled, so they look the same as the rest of the menu.
            EXPECT_TRUE(a->isEnabled()) << "not greyed: " << id;
        }
    }
}

TEST_F(ViewCommands, DataButtonOpensThePopupUnderItAndABlockedItemKeepsItOpen)
{
    // The view's Data button; its click reaches the view as WM_COMMAND.
    QWidget *data = view.Control(8801);
    ASSERT_NE(data, nullptr);
    data->show();
    QPoint shownAt;
    bool stayedOpen = false;
    // The watch runs inside the popup's own event loop, started by the button click below.
    Watch watch = WhenPopup([&](QMenu *m) {
        shownAt = m->pos();
        auto *menu = static_cast<CViewPopupMenu *>(m);
        // Offline: a click on "Load All Presets" and its Enter choose nothing.
        QAction *blocked = menu->ActionOf(724);
        // A mouse click and then Enter on a blocked item must both leave the menu open.
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(blocked).center());
        m->setActiveAction(blocked);
        QTest::keyClick(m, Qt::Key_Return);
        // The mnemonic of "Load Machine Preset(&E)" only moves the highlight.
        QTest::keyClick(m, Qt::Key_E);
        // This is read before the last click, which closes the menu.
        stayedOpen = m->isVisible() && m->activeAction() == menu->ActionOf(720);
        // "Load PC Presets File" is always available.
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(menu->ActionOf(723)).center());
    });
    // The click returns only after the popup has closed, so every check below sees the watch's
    // results.
    QTest::mouseClick(data, Qt::LeftButton);
    EXPECT_TRUE(stayedOpen);
    // The popup sits at the button's left edge. Its top is one row past the button's bottom edge
    // (the +1) plus a 2-pixel gap, mapped to global coordinates.
    EXPECT_EQ(shownAt, view.mapToGlobal(QPoint(data->x(), data->geometry().bottom() + 1 + 2)));
    // Only the always-available load ran; the blocked "Load All Presets" never reached the preset
    // commands.
    EXPECT_EQ(presets.loads, 1);
    EXPECT_EQ(presets.allLoads, 0);
}

TEST_F(ViewCommands, OptionsLanguageItemSwitchesTheLanguage)
{
    // The button is created with the Options command id, so its click reaches the view like the
    // real button's.
    auto *options = new CXPButton(&view, 8802);
    options->setGeometry(138, 6, 57, 20);
    options->show();
    Watch watch = WhenPopup([](QMenu *m) {
        auto *menu = static_cast<CViewPopupMenu *>(m);
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(menu->ActionOf(729)).center());
    });
    QTest::mouseClick(options, Qt::LeftButton);
    // SetUp leaves the interface in English, so the item switches it to Chinese, and the same item
    // now offers English.
    EXPECT_EQ(g_bChinese.load(), 1);
    EXPECT_EQ(view.OptionsMenu()->ActionOf(729)->text(), QStringLiteral("English"));
}

// ---- exit prompt -------------------------------------------------------------------------------

TEST_F(ViewCommands, ReportShowsTheDocumentsOutputsModally)
{
    // Output 5's polarity is changed in the document, so the report has to reflect the document
    // rather than defaults.
    doc.GetOut(5)->SetPolarity(1);
    int rows = 0;
    QString polarity;
    Watch watch = WhenModal<CDataViewDlg>([&](CDataViewDlg *d) {
        rows = d->List().rowCount();
        polarity = d->List().GetItemText(163, 6);
        d->reject();
    });
    view.ShowReportDialog();
    EXPECT_EQ(rows, 174);
    EXPECT_EQ(polarity, QStringLiteral("Pol-"));
}

namespace {

// The keys typed, each to the widget that has the keyboard focus, once the prompt is active.
std::function<void(CSaveData_Dlg *)> Typed(std::vector<Qt::Key> keys)
{
    // Keys are sent to the focus widget, so the lambda first waits until the prompt is the active
    // window and has focus. If that never happens, it closes the dialog so that DoModal returns
    // and the test fails instead of hanging.
    return [keys](CSaveData_Dlg *d) {
        if (!WaitUntil([d] { return QApplication::activeWindow() == d && QApplication::focusWidget(); },
                       kTestDeadlineMs)) {
            ADD_FAILURE() << "the prompt never took the keyboard";
            d->close();
            return;
        }
        for (Qt::Key key : keys)
            QTest::keyClick(QApplication::focusWidget(), key);
    };
}

}  // namespace

TEST(ExitPrompt, EachAnswerIsKeptInTheResultMember)
{
    QtTestApp();
    struct Case {
        const char *name;
        std::function<void(CSaveData_Dlg *)> answer;
        int result, modal;
    };
    const Case cases[] = {
        {"Yes", [](CSaveData_Dlg *d) { QTest::mouseClick(d->YesButton(), Qt::LeftButton); }, IDYES, IDOK},
        {"No", [](CSaveData_Dlg *d) { QTest::mouseClick(d->NoButton(), Qt::LeftButton); }, IDNO, IDCANCEL},
        {"Cancel", [](CSaveData_Dlg *d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); }, IDCANCEL, IDCANCEL},
        // Return presses the button that has the focus: YES where the focus starts, else the one
        // Tab moved it to.
        {"Return", Typed({Qt::Key_Return}), IDYES, IDOK},
        {"Tab, Return", Typed({Qt::Key_Tab, Qt::Key_Return}), IDNO, IDCANCEL},
        {"Tab, Tab, Return", Typed({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}), IDCANCEL, IDCANCEL},
        {"Esc", Typed({Qt::Key_Escape}), IDCANCEL, IDCANCEL},
        {"close box", [](CSaveData_Dlg *d) { d->close(); }, IDCANCEL, IDCANCEL},
    };
    for (const Case &c : cases) {
        CSaveData_Dlg dlg;
        int before = 0;
        // `before` records m_nResult as the prompt opens, which shows that it starts at 1 whatever
        // the answer turns out to be.
        Watch watch = WhenModal<CSaveData_Dlg>([&](CSaveData_Dlg *d) {
            before = d->m_nResult;
            c.answer(d);
        });
        // DoModal gives IDOK only for Yes. No and Cancel both give IDCANCEL, so only m_nResult
        // tells them apart.
        EXPECT_EQ(dlg.DoModal(), c.modal) << c.name;
        EXPECT_EQ(dlg.m_nResult, c.result) << c.name;
        EXPECT_EQ(before, 1) << c.name;
    }
}

TEST(ExitPrompt, TextsInBothLanguagesFitTheDialog)
{
    QtTestApp();
    for (bool chinese : {true, false}) {
        SetUiLanguage(chinese);
        CSaveData_Dlg dlg;
        // InitDialog is enough to set the texts and the layout without showing the dialog.
        dlg.InitDialog();
        EXPECT_EQ(dlg.windowTitle(), QTr(StrId::Prompt));
        EXPECT_EQ(dlg.Question()->text(), chinese ? QStringLiteral("是否保存当前场景文件?")
                                                  : QStringLiteral("Whether to save the current Presets file?"));
        EXPECT_EQ(dlg.YesButton()->text(), chinese ? QStringLiteral("是") : QStringLiteral("YES"));
        EXPECT_EQ(dlg.NoButton()->text(), chinese ? QStringLiteral("否") : QStringLiteral("NO"));
        EXPECT_EQ(dlg.CancelButton()->text(), chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
        const QLabel *q = dlg.Question();
        // The question's rendered width must fit inside its label, and the label must fit inside
        // the dialog, in both languages.
        EXPECT_LE(q->fontMetrics().horizontalAdvance(q->text()), q->width());
        EXPECT_LE(q->geometry().right(), dlg.width());
    }
    SetUiLanguage(false);
}

// Every way out of the close button's prompt, with the device connected.
TEST_F(ViewCommands, CloseButtonPathsFollowTheAnswerAndTheSave)
{
    struct Case {
        const char *name;
        int answer;      // button: IDYES, IDC_NO or IDCANCEL
        int saveResult;  // what the preset save gives
        int saves;
        bool closes;
    };
    // Cancel keeps the view open without saving. No closes it without saving. Yes saves once, and
    // the view closes unless the save returns -1; a cancelled file dialog (0) still closes.
    const Case cases[] = {
        {"Cancel", IDCANCEL, 1, 0, false},
        {"No", CSaveData_Dlg::IDC_NO, 1, 0, true},
        {"Yes, saved", IDYES, 1, 1, true},
        {"Yes, file dialog cancelled", IDYES, 0, 1, true},
        {"Yes, save failed", IDYES, -1, 1, false},
    };
    for (const Case &c : cases) {
        // Each case gets its own document, transport and view, so a closed view does not carry
        // into the next case.
        CKTV_Data tree;
        zksim::HidDevice usb(dev);
        CVRX530View v(tree, &usb);
        v.Backend().Net().SetPinger([](const std::string &) { return false; });
        PresetCommands commands;
        commands.saveResult = c.saveResult;
        v.SetPresetCommands(&commands);
        v.show();
        v.Controller().OnAutoConnect();
        ASSERT_TRUE(WaitUntil([] { return g_bDeviceOnline.load() && !g_bTransferring.load(); }, kTestDeadlineMs)) << c.name;
        Watch watch = WhenModal<CSaveData_Dlg>([&](CSaveData_Dlg *d) {
            // c.answer selects the button: IDYES gives Yes, IDCANCEL gives Cancel, and anything
            // else gives No.
            QPushButton *b = c.answer == IDYES ? d->YesButton() : c.answer == IDCANCEL ? d->CancelButton() : d->NoButton();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        // The close button reaches the view as a control command.
        v.OnViewCommand(2773);
        EXPECT_EQ(commands.saves, c.saves) << c.name;
        EXPECT_EQ(v.Closing(), c.closes) << c.name;
        EXPECT_EQ(v.isVisible(), !c.closes) << c.name;
        // The tear-down stops the worker; handle and socket stay for the process exit to close.
        EXPECT_EQ(v.Backend().Worker().IsRunning(), !c.closes) << c.name;
        // Link state and the online flag are globals, so they are reset before the next case
        // connects again.
        v.Shutdown();
        ResetLinkState();
        g_nLinkMode = LINK_NONE;
        g_bDeviceOnline = 0;
    }
}

// ---- help --------------------------------------------------------------------------------------

class HelpCommand : public ViewCommands {
protected:
    // The start folder and XDG_DATA_HOME both point at temporary directories, so help-file lookup
    // sees only the files these tests create. The opener records every path it is asked to open
    // and reports failure for any path listed in `refused`.
    void SetUp() override
    {
        ViewCommands::SetUp();
        ASSERT_TRUE(start.isValid() && data.isValid());
        g_szStartFolder = start.path().toStdString();
        g_szHelpFileCn.clear();
        g_szHelpFileEn.clear();
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        QDir(data.path()).mkpath(QStringLiteral("zk470"));
        SetHelpOpener([this](const QUrl &url) {
            opened.push_back(url.toLocalFile());
            return !refused.contains(url.toLocalFile());
        });
    }
    void TearDown() override
    {
        // The test opener is removed so that later tests get the default again.
        SetHelpOpener(nullptr);
        qunsetenv("XDG_DATA_HOME");
        g_szStartFolder.clear();
        ViewCommands::TearDown();
    }
    QString StartFile(const char *name) { return start.filePath(QString::fromLatin1(name)); }
    QString DataFile(const char *name) { return data.filePath(QStringLiteral("zk470/") + QString::fromLatin1(name)); }
    // Creates an empty file. The ASSERT returns only from Touch, not from the calling test.
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Runs the help command; the text and title of the box it showed, if any.
    std::pair<QString, QString> RunHelp()
    {
        std::pair<QString, QString> shown;
        Watch watch = WhenModal<CMessageBox>([&](CMessageBox *box) {
            shown = {box->TextLabel()->text(), box->windowTitle()};
            EXPECT_FALSE(box->OkButton()->isVisible());
            EXPECT_EQ(box->CancelButton()->text(), QTr(StrId::Quit));
            QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
        });
        view.OnHelp();
        return shown;
    }

    QTemporaryDir start, data;
    QStringList opened, refused;
};

TEST_F(HelpCommand, StartFolderFirstThenTheDataFolder)
{
    Touch(StartFile("EN_Help.chm"));
    Touch(DataFile("EN_Help.chm"));
    // The start folder's file is the first candidate, and the installed copy is still in the list.
    EXPECT_EQ(HelpFileCandidates(false).value(0), StartFile("EN_Help.chm"));
    EXPECT_TRUE(HelpFileCandidates(false).contains(DataFile("EN_Help.chm")));
    EXPECT_EQ(RunHelp().first, QString());
    EXPECT_EQ(opened, QStringList{StartFile("EN_Help.chm")});

    // The start folder's file does not open: the installed one does.
    opened.clear();
    // When the start folder's file will not open, the lookup goes on to the installed file, trying
    // both in order.
    refused = {StartFile("EN_Help.chm")};
    EXPECT_EQ(RunHelp().first, QString());
    EXPECT_EQ(opened, (QStringList{StartFile("EN_Help.chm"), DataFile("EN_Help.chm")}));

    // Only the installed one.
    opened.clear();
    refused.clear();
    QFile::remove(StartFile("EN_Help.chm"));
    EXPECT_EQ(RunHelp().first, QString());
    EXPECT_EQ(opened, QStringList{DataFile("EN_Help.chm")});
}

TEST_F(HelpCommand, MissingOrUnopenableFileGivesTheBoxInTheCurrentLanguage)
{
    // No file anywhere.
    EXPECT_EQ(RunHelp(), std::make_pair(QStringLiteral("Not find help file!"), QStringLiteral("Help")));
    // With no file found, the opener is never called.
    EXPECT_TRUE(opened.isEmpty());
    // The file is there but the desktop cannot open it.
    Touch(StartFile("EN_Help.chm"));
    // A file that exists but cannot be opened gives the same message as a missing file.
    refused = {StartFile("EN_Help.chm")};
    EXPECT_EQ(RunHelp().first, QStringLiteral("Not find help file!"));
    // After a switch the other language's file is looked for: only the English one exists.
    SetUiLanguage(true);
    opened.clear();
    EXPECT_EQ(RunHelp(), std::make_pair(QStringLiteral("没有发现帮助文件!"), QStringLiteral("帮助")));
    EXPECT_TRUE(opened.isEmpty());
    Touch(StartFile("CH_Help.chm"));
    EXPECT_EQ(RunHelp().first, QString());
    EXPECT_EQ(opened, QStringList{StartFile("CH_Help.chm")});
}

// ---- version dialog ----------------------------------------------------------------------------

TEST(DeviceVersionText, CutAndCleaned)
{
    struct Case {
        std::string reply, shown;
    };
    // Traces: "MPZ4-WV1.05" keeps its last six characters, "WV1.05". "ABCDEFGHIJKLMN" is cut to
    // its first 11 bytes, "ABCDEFGHIJK", whose last six are "FGHIJK". In "ABCDEFGHIJ\xC9" the
    // trailing lead byte has no partner and is dropped, leaving "ABCDEFGHIJ" and then "EFGHIJ".
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"V1.2", "MPYelq-V1.2"},                                 // shorter than six: whole
        {"MPZ4-WV1.05", "MPYelq-WV1.05"},                        // the last six
        {"  X1.00  ", "MPYelq-X1.00"},                           // blanks trimmed first
        {"ABCDEFGHIJKLMN", "MPYelq-FGHIJK"},                     // only 11 bytes are the version
        {std::string("AB\0CDEFG", 8), "MPYelq-AB"},              // it ends at a zero byte
        {"ABCDEFG\xC9\xE8\xB1\xB8", "MPYelq-DEFG\xE8\xAE\xBE\xE5\xA4\x87"},  // GBK, counted as characters
        {"A\nB\x7F", "MPYelq-A?B?"},                             // control characters
        {"ABCDEFGHIJ\xC9", "MPYelq-EFGHIJ"},                     // a cut double-byte character
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceVersionText(c.reply), c.shown) << c.reply;
}

TEST(VersionDialog, ShowsTheDeviceAndSoftwareVersionsInTheLanguage)
{
    QtTestApp();
    ResetLinkState();
    for (bool chinese : {false, true}) {
        SetUiLanguage(chinese);
        // No device version is known yet, so the label shows alone.
        SetDeviceVersion({});
        // g_bUpdating is set so the test can show that InitDialog clears it.
        g_bUpdating = 1;
        {
            CCVersionDlg dlg;
            dlg.InitDialog();
            EXPECT_EQ(g_bUpdating.load(), 0);
            EXPECT_EQ(dlg.windowTitle(), chinese ? QStringLiteral("关于") : QStringLiteral("About"));
            EXPECT_EQ(dlg.DeviceVersion()->GetWindowText(), chinese ? QStringLiteral("设备版本 ") : QStringLiteral("Device version "))
                << "before any device answered only the label";
            EXPECT_EQ(dlg.SoftwareVersion()->GetWindowText(), QTr(StrId::SoftwareVersion));
            EXPECT_EQ(dlg.CloseButton()->text(), chinese ? QStringLiteral("退出") : QStringLiteral("Quit"));
            EXPECT_FALSE(dlg.HelpButton()->isVisibleTo(&dlg));
        }
        // Once the device has answered, its version goes through the same cutting as
        // DeviceVersionText and follows the label.
        SetDeviceVersion("MPZ4-WV1.05");
        CCVersionDlg dlg;
        Watch watch = WhenModal<CCVersionDlg>([](CCVersionDlg *d) { QTest::mouseClick(d->CloseButton(), Qt::LeftButton); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.DeviceVersion()->GetWindowText(),
                  chinese ? QStringLiteral("设备版本 MPYelq-WV1.05") : QStringLiteral("Device version MPYelq-WV1.05"));
        // Both version lines must fit within their labels' widths.
        for (auto *l : {dlg.DeviceVersion(), dlg.SoftwareVersion()})
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->GetWindowText()), l->width());
    }
    SetDeviceVersion({});
    SetUiLanguage(false);
}

TEST(AboutDialog, CaptionAndVersionLineInTheLanguageAndOkCloses)
{
    QtTestApp();
    for (bool chinese : {true, false}) {
        SetUiLanguage(chinese);
        CAboutDlg dlg;
        Watch watch = WhenModal<CAboutDlg>([](CAboutDlg *d) { QTest::mouseClick(d->OkButton(), Qt::LeftButton); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.windowTitle(), chinese ? QStringLiteral("关于") : QStringLiteral("About"));
        // The version line is the same in both languages.
        EXPECT_EQ(dlg.VersionLine()->text(), QStringLiteral("TQ-900 Version 1.0"));
    }
    SetUiLanguage(false);
}

// ---- hidden buttons ----------------------------------------------------------------------------

TEST_F(ViewCommands, SystemButtonOpensTheDynamicsDialogModallyOverTheViewsRecords)
{
    doc.GetOut(3)->SetLimitAttack(30);
    bool modal = false;
    int shown = -1;
    Watch watch = WhenModal<CCurSYSDlg>([&](CCurSYSDlg *d) {
        modal = d->isModal();
        // The spin for output 3 is expected to show the 30 stored in the document.
        shown = d->Spin(3, CCurSYSDlg::LimitAttack)->GetPos();
        // A step in the dialog goes into the view's record of that output.
        d->Spin(3, CCurSYSDlg::LimitAttack)->Step(1);
        d->reject();
    });
    auto *button = qobject_cast<QAbstractButton *>(view.Control(CVRX530View::IDC_SYSTEM));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, 30);
    EXPECT_EQ(doc.GetOut(3)->GetLimitAttack(), 31);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog has gone";
}

TEST_F(ViewCommands, NoiseGateSwitchAndSlotButtonsSendTheirBlocks)
{
    ASSERT_TRUE(Connect());
    // Earlier requests are cleared so the write counts below start from zero.
    dev.ClearRequests();
    // The switch starts off; the check below expects 1 after one toggle and 0xFF after the second.
    g_nNoiseGateOn = 0xFF;
    view.RefreshFromImage();  // the switch shows the gate off
    view.OnViewCommand(2824);
    EXPECT_EQ(g_nNoiseGateOn.load(), 1);
    view.OnViewCommand(2824);
    EXPECT_EQ(g_nNoiseGateOn.load(), 0xFF);
    // Each toggle sends one SYS_INPUT write, so two toggles give two.
    ASSERT_TRUE(WaitUntil([&] { return Writes(SYS_INPUT) == 2; }, kTestDeadlineMs));

    g_nPresetSlot = 0;
    // Button 2066 + n selects preset slot n. Clicking the current slot again is expected to send
    // nothing.
    view.OnViewCommand(2066 + 2);
    EXPECT_EQ(g_nPresetSlot.load(), 2);
    view.OnViewCommand(2066 + 2);  // already the slot: nothing
    ASSERT_TRUE(WaitUntil([&] { return Writes(SYS_MODE_TABLE) >= 1; }, kTestDeadlineMs));
    // The worker asks for the status only once the queue is empty: everything queued went out.
    const std::size_t seen = dev.RequestCount();
    ASSERT_TRUE(WaitUntil([&] {
        const auto reqs = dev.Requests();
        for (std::size_t i = seen; i < reqs.size(); ++i)
            if (reqs[i].type == OBJ_SYSTEM && reqs[i].channel == SYS_STATUS)
                return true;
        return false;
    }, kTestDeadlineMs));
    // Only the first click wrote the mode table.
    EXPECT_EQ(Writes(SYS_MODE_TABLE), 1);
}
