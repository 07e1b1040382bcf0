// The application object's start-up rules, the main window, the start page and the splash window.
#include "app/CaptionView.h"
#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/SplashWnd.h"
#include "app/VRX530.h"
#include "app/VRX530View.h"
#include "controls/MessageBox.h"
#include "controls/NumEdit.h"
#include "controls/SkinButton.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "platform/qt/WindowMessages.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/support/NoHidDevices.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Each case pairs a command line with whether it ends in a registration switch. A switch counts
// only as the very last text, introduced by a slash or by one or two hyphens, with case ignored. A
// trailing blank, a missing slash or hyphen, a longer word, a shorter word and an empty line are
// all refused.
TEST(StartupRules, RegistrationSwitchCountsOnlyAsTheLastTextOfTheCommandLine)
{
    const struct {
        const char *line;
        bool ends;
    } cases[] = {
        {"/usr/bin/zk470 /RegServer", true},
        {"/usr/bin/zk470 -regserver", true},
        {"zk470 /UNREGSERVER", true},
        {"zk470 -UnregServer", true},
        {"zk470 --RegServer", true},  // the text after the second hyphen is the switch
        {"/usr/bin/zk470", false},
        {"zk470 /RegServer now", false},
        {"zk470 /RegServer ", false},
        {"zk470 RegServer", false},
        {"zk470 /RegServers", false},
        {"zk470 /Reg", false},
        {"", false},
    };
    // Streaming the line names the failing case in the output, since every case shares one
    // assertion.
    for (const auto &c : cases)
        EXPECT_EQ(CVRX530App::IsRegistrationSwitch(c.line), c.ends) << c.line;
}

// Only the zh_CN territory counts, written with an underscore or a hyphen, optionally followed by
// a charset or an @modifier. Other Chinese territories, bare "zh", a territory that runs on
// (zh_CNX) and the C or POSIX locales all give the English interface.
TEST(StartupRules, OnlyTheMainlandChineseLocaleGivesTheChineseInterface)
{
    const struct {
        const char *locale;
        bool chinese;
    } cases[] = {
        {"zh_CN", true},       {"zh_CN.UTF-8", true}, {"zh_CN.GB2312", true}, {"zh_CN.gbk@euro", true},
        {"zh-CN", true},       {"zh_TW.UTF-8", false}, {"zh_SG.UTF-8", false}, {"zh_HK", false},
        {"zh", false},         {"en_US.UTF-8", false}, {"C", false},           {"", false},
        {"zh_CNX", false},     {"POSIX", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CVRX530App::IsChinesePrcLocale(c.locale), c.chinese) << c.locale;
}

// An empty LC_ALL is skipped as if it were unset, and the first non-empty of LC_ALL, LC_MESSAGES
// and LANG is taken.
TEST(StartupRules, SessionLocaleTakesLcAllThenLcMessagesThenLang)
{
    // The three variables are saved first, because the test rewrites the process environment that
    // later tests also read.
    const char *vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char *v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    // LC_ALL is empty here, so LC_MESSAGES wins over LANG.
    EXPECT_EQ(CVRX530App::SessionLocale(), "zh_CN.UTF-8");
    ::setenv("LC_ALL", "de_DE", 1);
    // A non-empty LC_ALL overrides both of the others.
    EXPECT_EQ(CVRX530App::SessionLocale(), "de_DE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // With the first two unset, only LANG is left.
    EXPECT_EQ(CVRX530App::SessionLocale(), "en_US.UTF-8");
    // A variable that was absent is unset again rather than set to an empty string, which would
    // read differently.
    for (int i = 0; i < 3; ++i)
        had[i] ? ::setenv(vars[i], saved[i].c_str(), 1) : ::unsetenv(vars[i]);
}

TEST(StartupRules, FindFreeSlotIsTheFirstUnusedGroup)
{
    // The link-group table is a global, so it is reset before and after the test to keep other
    // tests independent of it.
    ResetDeviceImageGlobals();
    g_LinkGroupUsed[0] = 1;
    g_LinkGroupUsed[1] = 1;
    g_LinkGroupUsed[3] = 1;
    // Groups 0, 1 and 3 are taken, so the first zero entry is index 2.
    EXPECT_EQ(CVRX530App::FindFreeSlot(), 2);
    for (auto &u : g_LinkGroupUsed)
        u = 1;
    // When every group is in use the result falls back to 0, not to an out-of-range index.
    EXPECT_EQ(CVRX530App::FindFreeSlot(), 0);
    ResetDeviceImageGlobals();
}

// ---- the main window -----------------------------------------------------------------------------

TEST(MainFrame, CentredOriginKeepsALargeWindowOnItsScreen)
{
    // With the 1204 x 699 frame, a 1920 x 1040 area gives ((1920-1204)/2, (1040-699)/2) = (358,
    // 170) after integer division. A 1280 x 1024 area starting at x 1920 gives 1920+38 and 162. An
    // area that is not larger than the frame places it at the area's top left.
    const QSize frame(CMainFrame::kWidth, CMainFrame::kHeight);
    const struct {
        QRect area;
        QPoint origin;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QPoint(358, 170)},
        {QRect(1920, 0, 1280, 1024), QPoint(1920 + 38, 162)},
        {QRect(0, 0, 1204, 699), QPoint(0, 0)},
        {QRect(0, 0, 1024, 600), QPoint(0, 0)},       // smaller than the window: top left on it
        {QRect(100, 50, 800, 600), QPoint(100, 50)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMainFrame::CentredOrigin(c.area, frame), c.origin) << c.area.x() << "," << c.area.width();
}

TEST(MainFrame, IsFramelessWithItsInnerAreaVisibleAndMovesToTheCornerOnADisplayChange)
{
    QtTestApp();
    CMainFrame frame;
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame.size(), QSize(1204, 699));
    frame.show();
    // The mask trims 2 pixels from each side: 1204-4 = 1200 and 699-4 = 695.
    EXPECT_EQ(frame.mask(), QRegion(2, 2, 1200, 695));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ZK-470"));

    auto *view = new QWidget;
    CChildFrame *child = frame.OpenChild(view);
    // The child frame fills exactly the unmasked area, and the view fills the child.
    EXPECT_EQ(child->geometry(), QRect(2, 2, 1200, 695));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1200, 695));

    // A display change reports 1 and moves the frame to the screen's corner at a larger size. The
    // mask and the child keep the same 2-pixel inset: 1254-4 = 1250 and 706-4 = 702.
    EXPECT_EQ(frame.OnDisplayChange(), 1);
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 1254, 706));
    EXPECT_EQ(frame.mask(), QRegion(2, 2, 1250, 702));
    EXPECT_EQ(child->geometry(), QRect(2, 2, 1250, 702));
    EXPECT_EQ(view->size(), QSize(1200, 695)) << "the view keeps its skin's size";
}

TEST(MainFrame, RestoringSetsTheProductNameAgainAndAWindowSystemCloseRunsTheTearDown)
{
    QtTestApp();
    CMainFrame frame;
    frame.show();
    frame.setWindowTitle(QStringLiteral("other"));
    frame.setWindowState(Qt::WindowMinimized);
    frame.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ZK-470"));

    int tornDown = 0;
    // The handler counts calls, so the check proves that one close from the window system runs the
    // tear-down exactly once.
    frame.SetCloseHandler([&] { ++tornDown; });
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(tornDown, 1);
}

TEST(MainFrame, StartPageCommandsOpenTheStartPageAndTheMainViewInEnglish)
{
    QtTestApp();
    // The test starts in Chinese; the start page's button is expected to leave the interface in
    // English (g_bChinese 0).
    SetUiLanguage(true);
    g_nViewMode = 1;
    CMainFrame frame;
    int views = 0;
    // The first factory counts the main views it makes, so the test can tell how many times a
    // command built one. The second factory makes the start page.
    frame.SetViewFactories(
        [&](QWidget *parent) {
            ++views;
            auto *w = new QWidget(parent);
            w->setObjectName(QStringLiteral("main view"));
            return w;
        },
        [](QWidget *parent) { return new CCaptionView(parent); });
    frame.show();

    SendMessageTo(&frame, WM_COMMAND, CMainFrame::ID_SHOW_CAPTION_VIEW, 0);
    auto *page = qobject_cast<CCaptionView *>(frame.ActiveChild()->View());
    ASSERT_NE(page, nullptr);
    // A QPointer clears itself when the start page's frame is deleted, which lets the test see the
    // frame go.
    QPointer<CChildFrame> pageFrame = frame.ActiveChild();

    // The start page's right-hand button asks for view mode 1, the left-hand one for mode 2.
    page->Mode1Button()->click();
    EXPECT_EQ(views, 1);
    EXPECT_EQ(g_nViewMode.load(), 1);
    EXPECT_EQ(g_bChinese.load(), 0);
    EXPECT_EQ(frame.ActiveChild()->View()->objectName(), QStringLiteral("main view"));
    // The start page's frame goes away later than the click, so the test polls for it instead of
    // checking at once.
    EXPECT_TRUE(WaitUntil([&] { return pageFrame.isNull(); }, kTestDeadlineMs)) << "the start page is closed";

    // The mode-2 command builds a second main view and switches the global mode. The title stays
    // the product name either way.
    SendMessageTo(&frame, WM_COMMAND, CMainFrame::ID_CAPTION_MODE2, 0);
    EXPECT_EQ(views, 2);
    EXPECT_EQ(g_nViewMode.load(), 2);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ZK-470"));
    // g_nViewMode is a process-wide global, so it is put back for the tests that follow.
    g_nViewMode = 1;
}

// ---- the splash window ---------------------------------------------------------------------------

TEST(SplashWindow, ShowsOnlyWhenEnabledAndGoesAtAKeyOrItsTime)
{
    QtTestApp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("splash.png"));
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(file));

    // Each refusal below returns false and leaves no window: splash disabled, a time-out of 0, an
    // empty path, and a file that does not exist.
    CSplashWnd::EnableSplashScreen(false);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(500, file));
    CSplashWnd::EnableSplashScreen(true);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(0, file)) << "a time-out of 0 is refused";
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(500, QString()));
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(500, dir.filePath(QStringLiteral("missing.bmp"))));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(60000, file));
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(CSplashWnd::Current()->size(), QSize(120, 60));
    // Only one splash window may exist; a second request while it is shown is refused.
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(60000, file)) << "one at a time";
    QEvent paint(QEvent::Paint);
    // Events other than key presses pass through untouched (false).
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&paint));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A key press is consumed (true) and closes the splash. Once it has gone, keys are no longer
    // consumed.
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(&key));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&key));

    // A 30 ms time-out removes the window without any input; the wait gives the timer's event a
    // chance to run.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(30, file));
    EXPECT_TRUE(WaitUntil([] { return CSplashWnd::Current() == nullptr; }, kTestDeadlineMs)) << "gone after its time";
    // The enable flag outlives the test, so it is switched off again.
    CSplashWnd::EnableSplashScreen(false);
}

// ---- message boxes and the whole start-up ----------------------------------------------------------

TEST(Application, MessageBoxesShowAsTheSkinnedBoxWithTheHelpIdAsDisplayCode)
{
    QtTestApp();
    CVRX530App app;
    for (const bool chinese : {true, false}) {
        SetUiLanguage(chinese);
        QString title;
        // The single-shot timer fires only once DoMessageBox's modal loop is running, so the box
        // exists by then. If no box is found, the title stays empty and the comparison below
        // fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            box->OkButton()->click();  // Yes of a Yes/No box
        });
        EXPECT_EQ(app.DoMessageBox("Save?", MB_YESNO, 2001), IDYES);
        EXPECT_EQ(title, chinese ? QStringLiteral("警告") : QStringLiteral("Warning"));
    }
    SetUiLanguage(false);
}

namespace {

using NoDevices = CNoHidDevices;

}  // namespace

// The texts of the menu a right click on a widget opens, without their shortcuts; empty when none
// opens. The menu is closed again.
QStringList RightClickMenuTexts(QWidget *w)
{
    // A synthetic context-menu event is sent to the widget's centre. The function then waits for a
    // popup to appear. Separators are skipped, and the text after a tab is cut off. The popup is
    // closed so that later input is not captured by it.
    const QPoint at = w->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    QStringList texts;
    // Times out to an empty list when no menu opens.
    if (!WaitUntil([&] { return popup() != nullptr; }, kTestDeadlineMs))
        return texts;
    for (QAction *a : popup()->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    popup()->close();
    return texts;
}

TEST(Application, StartUpShowsTheCentredMainWindowWithItsViewConnectedToTheConfiguredDevice)
{
    QtTestApp();
    // A simulated device listens on TCP, and the settings point the application at its address and
    // port.
    zksim::Device dev;
    zksim::TcpServer server(dev);
    CMemorySettings settings;
    settings.Write("Network", "Address", "127.0.0.1");
    settings.WriteInt("Network", "Port", server.Port());
    ScopedAppSettings scoped(settings);
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    g_nLinkMode = LINK_NONE;

    NoDevices hid;
    CVRX530App app;
    app.SetHidBackend(&hid);
    ASSERT_TRUE(app.InitInstance());
    ::unsetenv("LC_ALL");
    CMainFrame *frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app.View(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->size(), QSize(1204, 699));
    // The frame's position is checked against CentredOrigin for the available area of the screen
    // it actually landed on.
    EXPECT_EQ(frame->pos(), CMainFrame::CentredOrigin(frame->screen()->availableGeometry(), frame->size()));
    EXPECT_EQ(app.View()->window(), frame);
    EXPECT_EQ(g_pMainView, app.View()) << "the initial update ran";
    EXPECT_EQ(g_strWifiIp.Get(), "127.0.0.1");
    EXPECT_EQ(g_bChinese.load(), 1) << "zh_CN with no saved language: Chinese";
    // Qt's own texts too: the standard menu of an edit, in Chinese, and in English after the switch.
    auto *edit = app.View()->findChild<CNumEdit *>();
    ASSERT_NE(edit, nullptr);
    const QStringList chineseMenu = RightClickMenuTexts(edit);
    EXPECT_TRUE(chineseMenu.contains(QStringLiteral("复制(&C)")) && chineseMenu.contains(QStringLiteral("全选")))
        << chineseMenu.join(QLatin1Char('|')).toStdString();
    // Toggling the language must also retranslate Qt's built-in texts, such as the edit's standard
    // context menu.
    app.View()->OnToggleLanguage();
    const QStringList englishMenu = RightClickMenuTexts(edit);
    EXPECT_TRUE(englishMenu.contains(QStringLiteral("&Copy")) && englishMenu.contains(QStringLiteral("Select All")))
        << englishMenu.join(QLatin1Char('|')).toStdString();

    // The reachability check finds the device's address and the view opens the network link.
    EXPECT_TRUE(WaitUntil([&] { return app.View()->Controller().Connected() && g_bDeviceOnline.load() != 0; }, kTestDeadlineMs));

    // ExitInstance returns 0 and drops the main frame, so MainFrame() gives null afterwards.
    EXPECT_EQ(app.ExitInstance(0), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    SetUiLanguage(false);
    g_nLinkMode = LINK_NONE;
}
