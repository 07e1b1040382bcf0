// The program on a scaled desktop. The process gets five offscreen screens of 192, 96, 144, 120
// and 168 DPI, which is how an X11 desktop set to 200 %, 100 %, 150 %, 125 % and 175 % passes its
// scale (Xft.dpi), and no Qt scale variable: the window opens at its physical size in device
// pixels with a fixed size, its skins are drawn at the screen's resolution (not blown up from 1x)
// and drawn again when the window moves to a screen of another scale or the screen's scale
// changes, lines one pixel wide keep one width at 150 %, and outlines keep four edges of one
// width at every scale. The program itself, started on screens too small for it, opens at the
// largest ratio that fits, unless the user chose Qt's scale (QT_SCALE_FACTOR, QT_FONT_DPI).
#include "app/MainFrm.h"
#include "app/MixInPutCom.h"
#include "app/VRX530.h"
#include "app/VRX530View.h"
#include "app/ViewMenus.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/BtnPng.h"
#include "controls/ComBoxBtn.h"
#include "controls/MessageBox.h"
#include "controls/NumEdit.h"
#include "controls/SkinButton.h"
#include "controls/SpinBtn.h"
#include "controls/XPButton.h"
#include "link/LinkState.h"
#include "model/GraphLayout.h"
#include "model/KTV_Data.h"
#include "panels/output/CFStatic.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"
#include "platform/GlobalData.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/ScreenFit.h"
#include "res/MixSkins.h"
#include "res/StripSkins.h"
#include "res/Skins.h"
#include "tests/app/ScaleTestKit.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/platform/qt/ScreensApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClickSpacing.h"
#include "tests/support/Deadline.h"
#include "tests/support/NoHidDevices.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#ifdef ZK_HAVE_QT_PLATFORM_HEADERS
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>
#endif

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The screens, side by side. The application is made once, after the program's own preparation
// of Qt's environment, as the program makes it.
QApplication &ScaledApp()
{
    return ScreensApp({{"s200", 192}, {"s100", 96}, {"s150", 144}, {"s125", 120}, {"s175", 168}},
                      PrepareUiEnvironment);
}

QScreen *Screen(const char *name)
{
    ScaledApp();
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    ADD_FAILURE() << "no screen " << name;
    return QGuiApplication::primaryScreen();
}

QRect DeviceRect(const QRect &logical, qreal ratio)
{
    const auto at = [ratio](int v) { return int(std::floor(v * ratio + 0.5)); };
    return QRect(QPoint(at(logical.left()), at(logical.top())), DeviceSize(logical.size(), ratio));
}

// Whether a part of the 2x picture is only the nearest-neighbour blow-up of the 1x picture.
bool IsBlowUp(const QImage &at1, const QImage &at2, const QRect &logical)
{
    const QImage big = at1.copy(logical).scaled(logical.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return big == at2.copy(DeviceRect(logical, 2));
}

int Colours(const QImage &img)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// The run of pixels of one colour through a device pixel, across (horizontal) or down.
int RunThrough(const QImage &img, QPoint at, QRgb colour, bool horizontal)
{
    const QPoint step = horizontal ? QPoint(1, 0) : QPoint(0, 1);
    if (!img.valid(at) || img.pixel(at) != colour)
        return 0;
    int n = 1;
    for (QPoint p = at - step; img.valid(p) && img.pixel(p) == colour; p -= step)
        ++n;
    for (QPoint p = at + step; img.valid(p) && img.pixel(p) == colour; p += step)
        ++n;
    return n;
}

// The run of a colour nearest a device pixel along a row or column (within 3 pixels).
int LineWidthNear(const QImage &img, QPoint at, QRgb colour, bool acrossX)
{
    for (int d : {0, -1, 1, -2, 2, -3, 3}) {
        const QPoint p = at + (acrossX ? QPoint(d, 0) : QPoint(0, d));
        if (const int n = RunThrough(img, p, colour, acrossX))
            return n;
    }
    return 0;
}

// The program as it starts: settings naming loopback, no device, the Chinese interface.
struct Program {
    RefusingPort port;
    CMemorySettings settings;
    ScopedAppSettings scoped{settings};
    CNoHidDevices hid;
    CVRX530App app;
    Program()
    {
        ScaledApp();
        settings.Write("Network", "Address", "127.0.0.1");
        settings.WriteInt("Network", "Port", port.port);
        ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
        g_nLinkMode = LINK_NONE;
        app.SetHidBackend(&hid);
        EXPECT_TRUE(app.InitInstance());
        ::unsetenv("LC_ALL");
    }
    ~Program()
    {
        app.ExitInstance(0);
        SetUiLanguage(false);
        g_nLinkMode = LINK_NONE;
    }
};

// The skinned controls of a window and where they are in it.
std::vector<std::pair<QWidget *, QRect>> SkinnedControls(QWidget &window)
{
    std::vector<std::pair<QWidget *, QRect>> found;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        const bool skinned = qobject_cast<CXPButton *>(w) || qobject_cast<CBitButton *>(w) ||
                             qobject_cast<CBitmapSlider *>(w) || qobject_cast<CBtnPng *>(w) ||
                             qobject_cast<CSkinButton *>(w) || qobject_cast<CSpinBtn *>(w) ||
                             qobject_cast<CComBoxBtn *>(w);
        if (skinned && w->isVisibleTo(&window) && !w->size().isEmpty())
            found.emplace_back(w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
    }
    return found;
}

// Every skinned control with something drawn on it, and each extra part, is drawn at 2x, not
// blown up from its 1x pixels. Answers how many parts were compared.
int ExpectDrawnAtTwice(QWidget &window, const QImage &at1, const QImage &at2, const std::vector<QRect> &extra = {})
{
    EXPECT_EQ(at2.size(), at1.size() * 2);
    std::vector<std::pair<QString, QRect>> parts;
    for (const auto &[w, r] : SkinnedControls(window))
        parts.emplace_back(QString::fromLatin1(w->metaObject()->className()), r);
    for (const QRect &r : extra)
        parts.emplace_back(QStringLiteral("background"), r);
    int compared = 0;
    for (const auto &[name, r] : parts) {
        const QRect inside = r & at1.rect();
        if (inside.width() < 4 || inside.height() < 4 || Colours(at1.copy(inside)) < 3)
            continue;  // nothing drawn there
        ++compared;
        EXPECT_FALSE(IsBlowUp(at1, at2, inside))
            << name.toStdString() << " at " << inside.x() << "," << inside.y() << " is its 1x picture blown up";
    }
    return compared;
}

TEST(DesktopScale, TheProgramOpensAtTheDesktopsScaleFixedInSizeAndDrawsItsSkinsForEachScreen)
{
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // The desktop's 200 % with no Qt variable set: twice the pixels, the same layout.
    EXPECT_EQ(ShotOn(*frame, Screen("s200")).size(), QSize(2408, 1398));
    EXPECT_EQ(frame->size(), QSize(1204, 699));
    // A fixed size, which is what a tiling compositor reads to float the window.
    EXPECT_EQ(frame->minimumSize(), QSize(1204, 699));
    EXPECT_EQ(frame->maximumSize(), QSize(1204, 699));
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->minimumSize(), frame->windowHandle()->maximumSize());

    const QImage at150 = ShotOn(*frame, Screen("s150"));
    EXPECT_EQ(at150.size(), QSize(1806, 1049));
    const QImage at1 = ShotOn(*frame, Screen("s100"));
    ASSERT_EQ(at1.size(), QSize(1204, 699));
    // Back at 200 %: every skin is drawn again at that scale, none is a blow-up of the 1x one.
    const QImage at2 = ShotOn(*frame, Screen("s200"));

    // The output page's strip captions are part of its background.
    COutputDlg *page = program.app.View() ? program.app.View()->OutputPage() : nullptr;
    ASSERT_NE(page, nullptr);
    std::vector<QRect> captions;
    for (int i = 0; i < 8; ++i) {
        const QPoint at = page->Strip(i)->mapTo(frame, QPoint(0, 0));
        captions.push_back(StripLayout::kGainCaption.translated(at));
        captions.push_back(StripLayout::kDelayCaption.translated(at));
    }
    EXPECT_GE(ExpectDrawnAtTwice(*frame, at1, at2, captions), 30 + 16);
}

TEST(DesktopScale, TheMixersCaptionsAndPanelsAreDrawnAtTwice)
{
    ScaledApp();
    g_bChinese = 1;
    CKTV_Data tree;
    CMixInPutCom dlg;
    dlg.m_pTree = &tree;
    dlg.OnInitDialog();
    const QImage at1 = ShotOn(dlg, Screen("s100"));
    const QImage at2 = ShotOn(dlg, Screen("s200"));
    std::vector<QRect> captions{QRect(MixLayout::kCaptionLeft, MixLayout::kPanelTop, MixLayout::kCaptionWidth,
                                      MixLayout::kPanelSize.height())};
    for (int i = 0; i < 8; ++i)
        captions.push_back(MixLayout::ColumnCaptionRect(i));
    EXPECT_GE(ExpectDrawnAtTwice(dlg, at1, at2, captions), 9 + 8 * 12);
    dlg.hide();
    dlg.DestroyPanels();
    g_bChinese = 0;
}

// A control is given the hand at the primary screen's ratio; the pointer entering it on a screen of
// another ratio finds the hand drawn at that one, never blown up or shrunk by the window system.
TEST(DesktopScale, TheHandIsDrawnAtTheRatioOfTheScreenTheControlsWindowStandsOnWhenThePointerEntersIt)
{
    ScaledApp();
    QWidget window;
    window.resize(120, 80);
    auto *control = new QWidget(&window);
    control->setGeometry(10, 10, 40, 40);
    control->setCursor(HandCursor());
    for (const char *name : {"s100", "s200", "s150", "s100"}) {
        SCOPED_TRACE(name);
        ShotOn(window, Screen(name));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        const QPixmap hand = control->cursor().pixmap();
        EXPECT_DOUBLE_EQ(hand.devicePixelRatio(), control->devicePixelRatioF());
        EXPECT_EQ(hand.size(), DeviceSize(QSize(32, 32), control->devicePixelRatioF()));
        EXPECT_EQ(control->cursor().hotSpot(), HandCursorHotSpot(control->devicePixelRatioF(), false));
    }
}

TEST(DesktopScale, MenusAndMessageBoxesOpenAtTheScreensScale)
{
    ScaledApp();
    CMessageBox box("The connection failed.", MB_OKCANCEL, g_strProductName, 0);
    std::unique_ptr<CViewPopupMenu> menu(CViewPopupMenu::CreateOptionsMenu(nullptr));
    menu->ApplyTexts();
    for (QWidget *w : {static_cast<QWidget *>(&box), static_cast<QWidget *>(menu.get())}) {
        const QImage at1 = ShotOn(*w, Screen("s100"));
        const QImage at2 = ShotOn(*w, Screen("s200"));
        EXPECT_EQ(at2.size(), at1.size() * 2) << w->metaObject()->className();
        EXPECT_FALSE(IsBlowUp(at1, at2, at1.rect())) << w->metaObject()->className();
        w->hide();
    }
}

TEST(DesktopScale, OnePixelLinesHaveOneWidthAtOneAndAHalf)
{
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    COutputDlg *page = program.app.View() ? program.app.View()->OutputPage() : nullptr;
    ASSERT_NE(page, nullptr);
    const qreal k = 1.5;
    const QImage img = ShotOn(*frame, Screen("s150"));
    ASSERT_EQ(img.size(), QSize(1806, 1049));

    // The eight strips' fader tracks: the same device pixels in each, wherever the strip stands
    // (their left edges alternate between whole and half device pixels).
    QImage first;
    for (int i = 0; i < 8; ++i) {
        CBitmapSlider *fader = page->Strip(i)->Fader();
        ASSERT_NE(fader, nullptr);
        // The whole device pixels of the fader (a strip at half a device pixel has no part one).
        const QRect r(DeviceRect(QRect(fader->mapTo(frame, QPoint(0, 0)), QSize(1, 1)), k).topLeft(),
                      QSize(int(fader->width() * k), int(fader->height() * k)));
        const QImage track = img.copy(r);
        if (i == 0)
            first = track;
        else
            EXPECT_EQ(track, first) << "CH" << i + 1 << "'s fader differs from CH1's";
    }
    // The lit line along a track is one device pixel wide.
    const QImage skin = Skins::Bitmap(281, {}, SkinLang::Current, k).toImage();
    const int mid = int(42.5 * k);  // between two scale ticks
    int lit = 0;
    for (int x = 0; x < skin.width(); ++x)
        lit += qBlue(skin.pixel(x, mid)) > qBlue(skin.pixel(0, mid)) + 20 && qBlue(skin.pixel(x, mid)) > 30;
    EXPECT_EQ(lit, HairlineWidth(k));

    // The response graph's grid: 25 frequency lines and 8 gain lines, one device pixel each.
    CCFStatic *graph = page->Graph();
    ASSERT_NE(graph, nullptr);
    const graph::GraphLayout &layout = graph->Layout();
    const QPoint origin = graph->mapTo(frame, QPoint(0, 0));
    const QRgb grid = qRgb(90, 89, 89);
    const auto device = [&](QPoint logical) {
        const QPoint p = logical + origin;
        return QPoint(int(std::floor((p.x() + 0.5) * k)), int(std::floor((p.y() + 0.5) * k)));
    };
    const int rowY = layout.plot.top + 4;
    for (int g = 1; g < graph::kGridLines; ++g)
        EXPECT_EQ(LineWidthNear(img, device(QPoint(layout.gridX[std::size_t(g)], rowY)), grid, true), 1)
            << "frequency line " << g << " at x " << layout.gridX[std::size_t(g)];
    const int columnX = (layout.gridX[1] + layout.gridX[2]) / 2;
    for (int g = 1; g <= 8; ++g) {
        if (g == 4)
            continue;  // the 0 dB line, under the flat curve of an untuned output
        const int y = std::min(graph::PlotLineY(layout, g, 8), layout.plot.bottom - 1);
        EXPECT_EQ(LineWidthNear(img, device(QPoint(columnX, y)), grid, false), 1) << "gain line " << g << " at y " << y;
    }
}


// The device pixel nearest a logical coordinate at a ratio.
int DevicePixel(int logical, qreal ratio)
{
    return int(std::floor(logical * ratio + 0.5));
}

// A frame of `colour` lies on the outermost device pixels of a logical rectangle of the picture,
// HairlineWidth of them deep on each of the four sides, measured across the middle of each side.
void ExpectInnerFrame(const QImage &img, const QRect &logical, qreal ratio, QRgb colour, const std::string &what)
{
    const int left = DevicePixel(logical.left(), ratio), right = DevicePixel(logical.right() + 1, ratio) - 1;
    const int top = DevicePixel(logical.top(), ratio), bottom = DevicePixel(logical.bottom() + 1, ratio) - 1;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    const int width = HairlineWidth(ratio);
    // The run of the colour from a device pixel inwards, and whether the pixel before it differs.
    const auto edge = [&](QPoint from, QPoint inwards) {
        int run = 0;
        for (QPoint p = from; img.valid(p) && img.pixel(p) == colour && run < 8; p += inwards)
            ++run;
        const QPoint outside = from - inwards;
        const bool bounded = !img.valid(outside) || img.pixel(outside) != colour;
        return bounded ? run : -run;
    };
    EXPECT_EQ(edge({left, midY}, {1, 0}), width) << what << ": left edge at " << ratio;
    EXPECT_EQ(edge({right, midY}, {-1, 0}), width) << what << ": right edge at " << ratio;
    EXPECT_EQ(edge({midX, top}, {0, 1}), width) << what << ": top edge at " << ratio;
    EXPECT_EQ(edge({midX, bottom}, {0, -1}), width) << what << ": bottom edge at " << ratio;
}

const char *const kScaledScreens[] = {"s100", "s125", "s150", "s175", "s200"};

TEST(DesktopScale, TheSelectedStripsOutlineAndTheMixersFrameKeepFourEdgesOfOneWidthAtEveryScale)
{
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    COutputDlg *page = program.app.View() ? program.app.View()->OutputPage() : nullptr;
    ASSERT_NE(page, nullptr);
    CKTV_Data tree;
    CMixInPutCom mixer;
    mixer.m_pTree = &tree;
    mixer.OnInitDialog();
    const QRgb red = qRgb(238, 49, 64);
    const int selected = g_nSelOutput;
    // The strips stand at whole and half device pixels at 150 %, at quarters at 125 % and 175 %.
    for (const char *name : kScaledScreens) {
        QScreen *screen = Screen(name);
        const qreal ratio = screen->devicePixelRatio();
        for (int i = 0; i < 8; ++i) {
            g_nSelOutput = i;
            for (int j = 0; j < 8; ++j)
                page->Strip(j)->update();
            const QImage shot = ShotOn(*frame, screen);
            const COutRoute_Dlg *strip = page->Strip(i);
            ExpectInnerFrame(shot,
                             QRect(strip->mapTo(frame, QPoint(0, 0)),
                                   QSize(strip->GetBackgroundWidth(), strip->GetBackgroundHeight())),
                             ratio, red, "CH" + std::to_string(i + 1) + "'s outline");
            mixer.OnReMapSelect(WPARAM(i), 0);
            ExpectInnerFrame(ShotOn(mixer, screen), MixLayout::FrameRect(i), ratio, red,
                             "the mixer's frame of CH" + std::to_string(i + 1));
        }
    }
    g_nSelOutput = selected;
    mixer.hide();
    mixer.DestroyPanels();
}

#ifdef ZK_HAVE_QT_PLATFORM_HEADERS
// The offscreen platform's screens as they are, and changed as a desktop changes them while the
// program runs (the platform's own configuration call).
QJsonObject ScreenConfiguration()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto get = reinterpret_cast<QJsonObject (*)(QPlatformNativeInterface *)>(native->nativeResourceForIntegration("configuration"));
    return get ? get(native) : QJsonObject();
}

void SetScreenConfiguration(const QJsonObject &config)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto set = reinterpret_cast<void (*)(QJsonObject, QPlatformNativeInterface *)>(
        native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_NE(set, nullptr);
    set(config, native);
}

// The configuration with one screen's values changed.
QJsonObject WithScreen(QJsonObject config, const char *name, const std::map<QString, int> &values)
{
    QJsonArray screens = config.value(QStringLiteral("screens")).toArray();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QJsonObject screen = screens[i].toObject();
        if (screen.value(QStringLiteral("name")).toString() != QLatin1String(name))
            continue;
        for (const auto &[key, value] : values)
            screen[key] = value;
        screens[i] = screen;
    }
    config[QStringLiteral("screens")] = screens;
    return config;
}
#endif

TEST(DesktopScale, AChangeOfTheScreensScaleKeepsTheWindowsSizeAndAChangeOfItsResolutionIsADisplayChange)
{
#ifndef ZK_HAVE_QT_PLATFORM_HEADERS
    GTEST_SKIP() << "built without Qt's platform headers (qt6-base-private-dev): the window is fitted at the start only";
#else
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    const QImage at1 = ShotOn(*frame, Screen("s100"));
    ShotOn(*frame, Screen("s200"));
    const QJsonObject before = ScreenConfiguration();
    ASSERT_FALSE(before.isEmpty());

    // 200 % to 100 % on the window's screen: the same size, drawn at the new ratio as a window
    // on a 100 % screen is.
    SetScreenConfiguration(WithScreen(before, "s200", {{QStringLiteral("logicalDpi"), 96}}));
    ASSERT_TRUE(WaitUntil([&] { return frame->devicePixelRatioF() == 1; }, kTestDeadlineMs));
    EXPECT_EQ(frame->size(), QSize(1204, 699));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->grab().toImage().convertToFormat(QImage::Format_RGB32), at1);
    // And back to 200 %: twice the pixels again, the same logical size.
    SetScreenConfiguration(before);
    ASSERT_TRUE(WaitUntil([&] { return frame->devicePixelRatioF() == 2; }, kTestDeadlineMs));
    EXPECT_EQ(frame->size(), QSize(1204, 699));
    EXPECT_EQ(frame->grab().size(), QSize(2408, 1398));
    QCoreApplication::processEvents();  // the change is taken in before the next one, as on a desktop

    // Another resolution at the same scale is a change of the display.
    SetScreenConfiguration(WithScreen(before, "s200", {{QStringLiteral("width"), 2800}}));
    EXPECT_TRUE(WaitUntil([&] { return frame->size() == QSize(1254, 706); }, kTestDeadlineMs));
    SetScreenConfiguration(before);
    ASSERT_TRUE(WaitUntil([&] { return frame->devicePixelRatioF() == 2; }, kTestDeadlineMs));

    // The program fits its screens as it runs (here as the program's start sets it up, with no Qt
    // variable of the user's): a resolution too small for the window at the desktop's 200 % gives
    // the largest ratio that fits, a scale that fits is kept, and the way back gives 200 %.
    CScreenFit::RememberUserScale();
    const auto ratioIs = [&](double ratio) {
        return WaitUntil([&] { return std::abs(frame->devicePixelRatioF() - ratio) < 1e-4; }, kTestDeadlineMs);
    };
    const QJsonObject small = WithScreen(before, "s200", {{QStringLiteral("width"), 2000}, {QStringLiteral("height"), 1200}});
    SetScreenConfiguration(small);
    EXPECT_TRUE(ratioIs(153.0 / 96)) << frame->devicePixelRatioF();  // 2000 / 1254 = 1.595
    EXPECT_EQ(frame->size(), QSize(1254, 706));
    SetScreenConfiguration(WithScreen(small, "s200", {{QStringLiteral("logicalDpi"), 144}}));
    EXPECT_TRUE(ratioIs(1.5)) << frame->devicePixelRatioF();
    SetScreenConfiguration(small);
    EXPECT_TRUE(ratioIs(153.0 / 96)) << frame->devicePixelRatioF();
    EXPECT_EQ(frame->size(), QSize(1254, 706));
    SetScreenConfiguration(before);
    EXPECT_TRUE(ratioIs(2)) << frame->devicePixelRatioF();
#endif
}

// The fit that a change of DPI asks for runs once the event loop comes to it. A desktop may by then
// be amid its next change: a Wayland output's scale comes before its size, and a screen read
// between the two has the new ratio over the old geometry. The size that follows is still a change
// of scale, not of the display.
TEST(DesktopScale, AFitThatRunsAmidTheDesktopsNextChangeOfScaleLeavesThatChangeOneOfScale)
{
#ifndef ZK_HAVE_QT_PLATFORM_HEADERS
    GTEST_SKIP() << "built without Qt's platform headers (qt6-base-private-dev): the window is fitted at the start only";
#else
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ShotOn(*frame, Screen("s200"));
    CScreenFit::RememberUserScale();
    const QJsonObject before = ScreenConfiguration();
    ASSERT_FALSE(before.isEmpty());
    // Each change is told before the next one comes; what it asks of the event loop waits.
    const auto change = [](std::map<QString, int> values) {
        values[QStringLiteral("logicalDpi")] = 96;
        SetScreenConfiguration(WithScreen(ScreenConfiguration(), "s200", values));
        QWindowSystemInterface::flushWindowSystemEvents();
    };
    const auto ratioIs = [&](double ratio) {
        return WaitUntil([&] { return std::abs(frame->devicePixelRatioF() - ratio) < 1e-4; }, kTestDeadlineMs);
    };

    // 200 % to 100 % by DPI: the fit it asks for waits.
    change({});
    EXPECT_EQ(frame->devicePixelRatioF(), 1);
    // The output's scale of 2 comes, its size not yet; the waiting fit runs. Then the size
    // follows: 1500 x 1000 of the output's pixels over the same 3000 x 2000.
    change({{QStringLiteral("dpr"), 2}});
    QCoreApplication::processEvents();
    change({{QStringLiteral("dpr"), 2}, {QStringLiteral("width"), 1500}, {QStringLiteral("height"), 1000}});
    EXPECT_TRUE(ratioIs(2)) << frame->devicePixelRatioF();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(1204, 699)) << "taken for a change of the display";

    // And back as it was.
    change({{QStringLiteral("dpr"), 1}});
    QCoreApplication::processEvents();
    change({{QStringLiteral("dpr"), 1}, {QStringLiteral("width"), 3000}, {QStringLiteral("height"), 2000}});
    EXPECT_TRUE(ratioIs(1)) << frame->devicePixelRatioF();
    SetScreenConfiguration(before);
    EXPECT_TRUE(ratioIs(2)) << frame->devicePixelRatioF();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(1204, 699)) << "taken for a change of the display";
#endif
}

// The program these tests start: the one built with them, or another build of it named by
// ZK_DESKTOP_SCALE_PROGRAM (to run the same cases on the code before a change).
QString ProgramUnderTest()
{
    const QString other = qEnvironmentVariable("ZK_DESKTOP_SCALE_PROGRAM");
    return other.isEmpty() ? QStringLiteral(ZK_APP_BIN) : other;
}

// The program itself, started on one or two offscreen screens, as the desktop gives them.
struct Placement {
    qreal ratio = 0;
    QRect window, available;  // device pixels
    std::map<QString, qreal> screens;
};

// Settings that point the program's link at a loopback port that refuses it.
void WriteLoopbackSettings(const QString &configHome, int port)
{
    QDir(configHome).mkpath(QStringLiteral("ZK-470"));
    QFile settings(configHome + QStringLiteral("/ZK-470/QX-ZK-470-GV1.00_GB2312.conf"));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Network]\nAddress=127.0.0.1\nPort=" + QByteArray::number(port) + "\n");
}

// The program started on offscreen `screens`, or on an X server of one screen of `x11Screen`
// ("1366x768") when given.
Placement StartOn(const QByteArray &screens, const QByteArray &scaleVariable = {}, const char *x11Screen = nullptr)
{
    std::unique_ptr<XvfbServer> x11;
    if (x11Screen) {
        x11 = std::make_unique<XvfbServer>(QString::fromLatin1(x11Screen));
        EXPECT_FALSE(x11->Display().isEmpty()) << "Xvfb does not start (make deps installs it)";
    }
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [)" + screens + "]}");
    config.close();
    const RefusingPort port;
    WriteLoopbackSettings(dir.path(), port.port);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    if (x11) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x11->Display());
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("ZK_PROBE_PLACEMENT"), QStringLiteral("1"));
    if (!scaleVariable.isEmpty()) {
        const QList<QByteArray> kv = scaleVariable.split('=');
        env.insert(QString::fromLatin1(kv.value(0)), QString::fromLatin1(kv.value(1)));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(ProgramUnderTest(), {});
    EXPECT_TRUE(program.waitForFinished(kTestDeadlineMs));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    Placement placed;
    for (const QByteArray &line : program.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "window" && f.size() == 6) {
            placed.ratio = f[1].toDouble();
            placed.window = QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        } else if (f.value(0) == "available" && f.size() == 5) {
            placed.available = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        } else if (f.value(0) == "screen" && f.size() == 3) {
            placed.screens[QString::fromUtf8(f[1])] = f[2].toDouble();
        }
    }
    EXPECT_GT(placed.ratio, 0) << "the program reported no window";
    return placed;
}

TEST(DesktopScale, OnAScreenTooSmallForTheWindowTheProgramOpensAtTheLargestRatioThatFitsAndInsideIt)
{
    struct Case {
        const char *what;
        QByteArray screens;
        QByteArray userVariable;
        qreal ratio;
        bool inside;  // the whole window on the available area, centred there
    };
    const auto screen = [](const char *name, int w, int h, int dpi, int dpr = 1) {
        return QByteArray(R"({"name": ")") + name + R"(", "x": 0, "y": 0, "width": )" + QByteArray::number(w) +
               R"(, "height": )" + QByteArray::number(h) + R"(, "logicalDpi": )" + QByteArray::number(dpi) +
               R"(, "logicalBaseDpi": 96, "dpr": )" + QByteArray::number(dpr) + "}";
    };
    const Case cases[] = {
        // 2256 / 1204 = 1.87: the largest step of 1/96 below it.
        {"a 2256 x 1504 laptop at 200 %", screen("eDP-1", 2256, 1504, 192), {}, 179.0 / 96, true},
        {"a 1280 x 800 screen at 150 %", screen("eDP-1", 1280, 800, 144), {}, 102.0 / 96, true},
        // The compositor's own scale of 2 (Wayland's output scale) over 1128 x 752 logical pixels:
        // one step lower, where the window's 1204 x 699 come back whole through the platform's pixels.
        {"a 2256 x 1504 output at a platform scale of 2", screen("eDP-1", 1128, 752, 96, 2), {}, 178.0 / 96, true},
        {"a 3840 x 2160 screen at 200 %", screen("DP-1", 3840, 2160, 192), {}, 2, true},
        {"a 1920 x 1080 screen at 150 %", screen("DP-1", 1920, 1080, 144), {}, 1.5, true},
        // Below 1 where the screen is smaller than the window: 1024 / 1204 = 0.85.
        {"a 1024 x 600 screen at 200 %", screen("LVDS-1", 1024, 600, 192), {}, 81.0 / 96, true},
        {"a 1024 x 600 screen at 100 %", screen("LVDS-1", 1024, 600, 96), {}, 81.0 / 96, true},
        // Never below 0.75: the top left of the window stays on the screen.
        {"a 640 x 400 screen at 100 %", screen("LVDS-1", 640, 400, 96), {}, 0.75, false},
        // The user's own Qt scale is how big they want things, brought down to fit as the
        // desktop's: a factor, or a DPI for every screen (192 over a base of 96), kept where it fits.
        {"a 2256 x 1504 laptop with QT_SCALE_FACTOR=2", screen("eDP-1", 2256, 1504, 96), "QT_SCALE_FACTOR=2",
         179.0 / 96, true},
        {"a 1920 x 1080 screen with QT_FONT_DPI=192", screen("DP-1", 1920, 1080, 96), "QT_FONT_DPI=192", 148.0 / 96,
         true},
        {"a 1366 x 768 screen with QT_FONT_DPI=1000", screen("DP-1", 1366, 768, 96), "QT_FONT_DPI=1000", 105.0 / 96,
         true},
        {"a 3840 x 2160 screen with QT_FONT_DPI=192", screen("DP-1", 3840, 2160, 96), "QT_FONT_DPI=192", 2, true},
        {"a 1024 x 600 screen with QT_FONT_DPI=192", screen("LVDS-1", 1024, 600, 96), "QT_FONT_DPI=192", 81.0 / 96,
         true},
        // A factor too small to read the window's words is raised to the least one.
        {"a 1920 x 1080 screen with QT_SCALE_FACTOR=0.5", screen("DP-1", 1920, 1080, 96), "QT_SCALE_FACTOR=0.5", 0.75,
         true},
        // A DPI Qt does not take is no choice: the desktop's 200 % is brought down to fit.
        {"a 2256 x 1504 laptop at 200 % with QT_FONT_DPI=0", screen("eDP-1", 2256, 1504, 192), "QT_FONT_DPI=0",
         179.0 / 96, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
#ifndef ZK_HAVE_QT_PLATFORM_HEADERS
        // Without Qt's platform headers the program cannot tell the offscreen platform's own ratio
        // from the desktop's DPI, and takes it as 1 (as on X11).
        if (c.screens.contains(R"("dpr": 2)"))
            continue;
#endif
        const Placement placed = StartOn(c.screens, c.userVariable);
        EXPECT_NEAR(placed.ratio, c.ratio, 1e-4);
        EXPECT_NEAR(placed.window.width(), 1204 * c.ratio, 1.01);
        EXPECT_NEAR(placed.window.height(), 699 * c.ratio, 1.01);
        if (c.inside) {
            EXPECT_TRUE(placed.available.adjusted(-1, -1, 1, 1).contains(placed.window))
                << placed.window.x() << "," << placed.window.y() << " " << placed.window.width() << "x"
                << placed.window.height();
            EXPECT_NEAR(placed.window.left() - placed.available.left(), placed.available.right() - placed.window.right(), 3);
            EXPECT_NEAR(placed.window.top() - placed.available.top(), placed.available.bottom() - placed.window.bottom(), 3);
        } else {
            EXPECT_EQ(placed.window.left(), placed.available.left());
            EXPECT_GE(placed.window.top(), placed.available.top());
        }
    }

    // Two screens: the small one is brought down, the large one keeps the desktop's ratio.
    Placement two = StartOn(screen("LVDS-1", 1024, 600, 192) + "," +
                                  screen("HDMI-1", 3840, 2160, 144).replace(R"("x": 0)", R"("x": 1024)"));
    EXPECT_NEAR(two.screens["LVDS-1"], 81.0 / 96, 1e-4);
    EXPECT_NEAR(two.screens["HDMI-1"], 1.5, 1e-4);
}

TEST(DesktopScale, OnAnX11ScreenTheUsersQtScaleIsBroughtDownToFitAndTheWindowOpensInside)
{
    struct Case {
        const char *screen;
        const char *variable;
        qreal ratio;
    };
    // 1280 x 720: 720 / 699 = 1.030; 1366 x 768: 768 / 699 = 1.099; 1920 x 1080: 1080 / 699 = 1.545;
    // 2560 x 1440: 1440 / 699 = 2.060; 1024 x 600: 1024 / 1204 = 0.850. A scale that fits is kept,
    // down to 0.75.
    const Case cases[] = {
        {"1280x720", "QT_FONT_DPI=192", 98.0 / 96},   {"1280x720", "QT_SCALE_FACTOR=1.5", 98.0 / 96},
        {"1366x768", "QT_FONT_DPI=120", 105.0 / 96},  {"1366x768", "QT_SCALE_FACTOR=2", 105.0 / 96},
        {"1920x1080", "QT_FONT_DPI=192", 148.0 / 96}, {"1920x1080", "QT_FONT_DPI=144", 1.5},
        {"2560x1440", "QT_FONT_DPI=1000", 197.0 / 96}, {"2560x1440", "QT_FONT_DPI=192", 2},
        {"1024x600", "QT_SCALE_FACTOR=1", 81.0 / 96},  {"1920x1080", "QT_SCALE_FACTOR=0.9", 0.9},
        {"1920x1080", "QT_SCALE_FACTOR=0.5", 0.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " with " + c.variable);
        const Placement placed = StartOn({}, c.variable, c.screen);
        EXPECT_NEAR(placed.ratio, c.ratio, 1e-4);
        EXPECT_NEAR(placed.window.width(), 1204 * c.ratio, 1.01);
        EXPECT_NEAR(placed.window.height(), 699 * c.ratio, 1.01);
        // The whole window on the screen, centred there.
        const QStringList size = QString::fromLatin1(c.screen).split(QLatin1Char('x'));
        const QRect screen(0, 0, size[0].toInt(), size[1].toInt());
        EXPECT_TRUE(screen.contains(placed.window)) << placed.window.x() << "," << placed.window.y() << " "
                                                    << placed.window.width() << "x" << placed.window.height();
        EXPECT_NEAR(placed.window.left(), screen.right() - placed.window.right(), 3);
        EXPECT_NEAR(placed.window.top(), screen.bottom() - placed.window.bottom(), 3);
    }
}

// The middles of the view's DATA, OPTIONS and MIX buttons in the main window, in logical pixels,
// as the program lays them out, the top left corners of DATA's and OPTIONS' menus as they stand
// when they open under their buttons, the middle of the first item of DATA's menu (which loads a
// machine preset: blocked while no device is connected, a click on it leaves the menu open), and
// the middle of the output page's first number edit, and where the middle of the first item of a
// number edit's menu stands from the click that opens it (Undo: disabled while there is nothing to
// undo, a click on it leaves the menu open).
struct ViewButtons {
    QPoint data, options, mix, dataMenu, optionsMenu, machinePresetItem, numberEdit, editMenuItem;
};

ViewButtons ButtonsOfTheView()
{
    Program program;
    CMainFrame *frame = program.app.MainFrame();
    auto *view = frame ? frame->findChild<CVRX530View *>() : nullptr;
    EXPECT_NE(view, nullptr);
    if (!view)
        return {};
    const auto middle = [&](const QWidget *w) { return w->mapTo(frame, w->rect().center()); };
    const auto under = [&](int id) {
        const QWidget *button = view->Control(id);
        return button->mapTo(frame, QPoint(0, button->height() + 2));
    };
    ViewButtons b;
    b.data = middle(view->Control(CVRX530View::IDC_DATA));
    b.options = middle(view->Control(CVRX530View::IDC_OPTIONS));
    b.mix = middle(view->Control(CVRX530View::IDC_MIXER));
    b.dataMenu = under(CVRX530View::IDC_DATA);
    b.optionsMenu = under(CVRX530View::IDC_OPTIONS);
    std::unique_ptr<CViewPopupMenu> menu(CViewPopupMenu::CreateDataMenu(view));
    b.machinePresetItem = b.dataMenu + menu->actionGeometry(menu->ActionOf(ViewCmd::LoadMachinePreset)).center();
    for (const CNumEdit *edit : view->findChildren<CNumEdit *>()) {
        if (edit->isVisibleTo(frame)) {
            b.numberEdit = middle(edit);
            break;
        }
    }
    EXPECT_FALSE(b.numberEdit.isNull()) << "the output page shows no number edit";
    QLineEdit edit;
    const std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    b.editMenuItem = QPoint(20, editMenu->actionGeometry(editMenu->actions().value(0)).center().y());
    return b;
}

// Waits until the program shows its main window alone (`windows` counts the windows it shows):
// once the popup it shows at its first connection (refused here) came and went, else after five
// quiet seconds. The popup takes the view's mouse while it is up.
bool Settled(const std::function<std::size_t()> &windows)
{
    bool seen = false;
    QElapsedTimer quiet;
    return WaitUntil(
        [&] {
            if (windows() != 1) {
                seen = true;
                quiet.invalidate();
                return false;
            }
            if (!quiet.isValid())
                quiet.start();
            return seen || quiet.elapsed() >= 5000;
        },
        kTestDeadlineMs);
}

// A command's standard output; empty when it failed.
QByteArray OutputOf(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(kTestDeadlineMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Ends a process the test started: asked to end (SIGTERM, or `ask`), it has the suite's deadline
// before it is killed.
void End(QProcess &process, const std::function<void()> &ask = {})
{
    if (process.state() == QProcess::NotRunning)
        return;
    ask ? ask() : process.terminate();
    if (!process.waitForFinished(kTestDeadlineMs)) {
        process.kill();
        process.waitForFinished(kTestDeadlineMs);
    }
}

// The program's windows that the X server shows, and where (device pixels).
std::vector<QRect> ShownWindows(qint64 pid, const QProcessEnvironment &env)
{
    std::vector<QRect> windows;
    const QByteArray ids =
        OutputOf(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                             QString::number(pid)}, env);
    for (const QByteArray &id : ids.split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        std::map<QByteArray, int> v;
        for (const QByteArray &line : OutputOf(QStringLiteral("xdotool"),
                                               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(id.trimmed())},
                                               env)
                                          .split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                v[line.left(eq)] = line.mid(eq + 1).toInt();
        // A window that went between the search and this look (the transfer popup closing) has
        // no geometry: it is not shown.
        if (v.count("WIDTH") && v.count("HEIGHT"))
            windows.emplace_back(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
    }
    return windows;
}

// The program on an X screen of two monitors side by side, as the X server tells them (an Xvfb of
// 3840 x 1080 whose monitors M1 and M2 of 1920 x 1080 xrandr sets, M1 over the server's own).
TEST(DesktopScale, AWindowMovedToAnX11MonitorOfAnotherScaleTakesItsFittingRatioThereStaysOnItAndTakesClicksWhereItDraws)
{
    struct Case {
        const char *factors;  // QT_SCREEN_SCALE_FACTORS, the user's scale of M1 and M2
        qreal m1, m2;         // the window's ratio on each
        int x;                // where another program moves the window on M2
    };
    // At 2 the window needs 2408 x 1398 device pixels: 1080 / 699 gives 148/96 on 1920 x 1080. At
    // 0.75 M1 reaches, in Qt's coordinates, 640 pixels over M2, to 2560: moved to 2300, the window
    // has DATA and a number edit there, and DATA's and OPTIONS' menus reach past 2560.
    const Case cases[] = {{"1;2", 1, 148.0 / 96, 2000}, {"2;1", 148.0 / 96, 1, 2000}, {"0.75;1", 0.75, 1, 2300}};
    const QRect m1(0, 0, 1920, 1080), m2(1920, 0, 1920, 1080);
    const ViewButtons buttons = ButtonsOfTheView();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("QT_SCREEN_SCALE_FACTORS=") + c.factors);
        XvfbServer x11(QStringLiteral("3840x1080"));
        ASSERT_FALSE(x11.Display().isEmpty()) << "Xvfb does not start (make deps installs it)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                              "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("DISPLAY"), x11.Display());
        const QString xrandr = QStringLiteral("xrandr");
        OutputOf(xrandr, {QStringLiteral("--setmonitor"), QStringLiteral("M1"), QStringLiteral("1920/508x1080/286+0+0"), QStringLiteral("screen")}, env);
        OutputOf(xrandr, {QStringLiteral("--setmonitor"), QStringLiteral("M2"), QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")}, env);
        const QByteArray monitors = OutputOf(xrandr, {QStringLiteral("--listmonitors")}, env);
        ASSERT_TRUE(monitors.startsWith("Monitors: 2") && monitors.contains(" M1 ") && monitors.contains(" M2 "))
            << "xrandr (make deps installs it) did not set the monitors: " << monitors.toStdString();

        QTemporaryDir dir;
        const RefusingPort port;
        WriteLoopbackSettings(dir.path(), port.port);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QString::fromLatin1(c.factors));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(ProgramUnderTest(), {});
        ASSERT_TRUE(app.waitForStarted(kTestDeadlineMs));
        const qint64 pid = app.processId();
        const auto sizeAt = [](qreal ratio) { return QSize(int(1204 * ratio + 0.5), int(699 * ratio + 0.5)); };
        const auto near = [](QSize a, QSize b) { return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1; };
        std::vector<QRect> shown;
        const auto one = [&](const QRect &monitor, qreal ratio) {
            return WaitUntil(
                [&] {
                    shown = ShownWindows(pid, env);
                    return shown.size() == 1 && near(shown[0].size(), sizeAt(ratio)) && monitor.contains(shown[0]);
                },
                kTestDeadlineMs);
        };
        const auto said = [&] {
            std::string s;
            for (const QRect &r : shown)
                s += std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
                     std::to_string(r.y()) + "; ";
            return s + app.readAllStandardError().toStdString();
        };
        EXPECT_TRUE(one(m1, c.m1)) << said();
        ASSERT_TRUE(Settled([&] { return ShownWindows(pid, env).size(); })) << said();

        // Another program moves the window onto M2: it takes M2's ratio there, inside M2.
        const QByteArray id = OutputOf(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                   QStringLiteral("--pid"), QString::number(pid)}, env).trimmed();
        OutputOf(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::fromLatin1(id), QString::number(c.x), QStringLiteral("100")}, env);
        EXPECT_TRUE(one(m2, c.m2)) << said();
        ASSERT_EQ(shown.size(), 1u) << said();
        const QRect window = shown[0];

        // A click on DATA or OPTIONS opens its menu under the button, at every opening; a right
        // click on a number edit opens the edit's menu at the click, on M2; one on MIX opens the
        // mixer, a window larger than any menu.
        const auto onM2 = [&](QPoint logical) {
            return window.topLeft() + QPoint(int(logical.x() * c.m2), int(logical.y() * c.m2));
        };
        // A click at the spot of the one before waits past Qt's double-click interval: the
        // second of two right clicks on the edit would be a double-click, which closes its menu.
        ClickSpacing clicks;
        const auto clickAt = [&](QPoint logical, const char *button = "1") {
            const QPoint at = onM2(logical);
            clicks.Around(at, [&] {
                return OutputOf(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                                                            QString::fromLatin1(button)}, env);
            });
            return at;
        };
        struct Opening {
            const char *what;
            QPoint click, menu;  // the menu's top left corner (device pixels)
            const char *button;
        };
        const Opening openings[] = {
            {"DATA", buttons.data, onM2(buttons.dataMenu), "1"},
            {"OPTIONS", buttons.options, onM2(buttons.optionsMenu), "1"},
            {"DATA again", buttons.data, onM2(buttons.dataMenu), "1"},
            {"OPTIONS again", buttons.options, onM2(buttons.optionsMenu), "1"},
            {"a number edit's menu", buttons.numberEdit, onM2(buttons.numberEdit), "3"},
            {"a number edit's menu again", buttons.numberEdit, onM2(buttons.numberEdit), "3"},
        };
        for (const Opening &o : openings) {
            SCOPED_TRACE(o.what);
            clickAt(o.click, o.button);
            EXPECT_TRUE(WaitUntil([&] { return (shown = ShownWindows(pid, env)).size() == 2; }, kTestDeadlineMs)) << said();
            if (shown.size() == 2) {
                const QRect menu = shown[0] == window ? shown[1] : shown[0];
                // Within 2 pixels, the offsets along both axes together, at every ratio: the
                // corner expected here is cut to whole device pixels where Qt rounds.
                EXPECT_LE((menu.topLeft() - o.menu).manhattanLength(), 2)
                    << "the menu at " << menu.x() << "," << menu.y() << ", not at " << o.menu.x() << "," << o.menu.y();
                EXPECT_TRUE(m2.contains(menu)) << said();
                EXPECT_LT(menu.width(), 400 * c.m2) << said();
            }
            OutputOf(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
            EXPECT_TRUE(WaitUntil([&] { return ShownWindows(pid, env).size() == 1; }, kTestDeadlineMs));
        }
        clickAt(buttons.mix);
        EXPECT_TRUE(WaitUntil([&] { return (shown = ShownWindows(pid, env)).size() == 2; }, kTestDeadlineMs)) << said();
        if (shown.size() == 2) {
            const QRect mixer = shown[0] == window ? shown[1] : shown[0];
            EXPECT_GT(mixer.width(), 400 * c.m2) << said();
        }
        End(app);
    }
}

// A sway of its own on a headless output of 1920 x 1080, run as the user who acts in the test's
// children (sway refuses root), with a runtime folder of that user's.
class Sway {
public:
    // `outputs`: sway's configuration of its headless outputs, `count` of them.
    explicit Sway(const std::filesystem::path &folder,
                  const QByteArray &outputs = "output HEADLESS-1 resolution 1920x1080 scale 2\n", int count = 1)
        : m_folder(folder)
    {
        m_runtime = folder / "runtime";
        std::filesystem::create_directory(m_runtime);
        ::chmod(m_runtime.c_str(), 0700);
        test_child::GiveToTheUser(m_runtime);
        const std::filesystem::path config = folder / "sway.conf";
        QFile file(QString::fromStdString(config.string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("xwayland disable\n" + outputs + "default_border none\n");
        file.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(folder.string()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.string()));
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QString::number(count));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        m_sway.setProcessEnvironment(env);
        m_sway.setProgram(QStringLiteral("sway"));
        Start(m_sway, {QStringLiteral("-c"), QString::fromStdString(config.string())});
        m_env = env;
        // Ready once its IPC and Wayland sockets are there.
        WaitUntil([&] { return !Socket("sway-ipc.").isEmpty() && !Socket("wayland-").isEmpty(); }, kTestDeadlineMs);
        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), Socket("wayland-"));
    }
    ~Sway()
    {
        End(m_pointer, [this] { m_pointer.closeWriteChannel(); });
        End(m_sway);
    }
    bool Running() const { return m_sway.state() == QProcess::Running && !Socket("sway-ipc.").isEmpty(); }
    // Gives the seat a pointer (a headless sway has none, and its clients then get no pointer
    // events): a virtual one, kept while sway runs. True once it is there.
    bool AddPointer()
    {
        const std::filesystem::path helper = m_folder / "virtual_pointer";
        std::error_code ec;
        std::filesystem::copy_file(ZK_VIRTUAL_POINTER, helper, std::filesystem::copy_options::overwrite_existing, ec);
        m_pointer.setProcessEnvironment(m_env);
        m_pointer.setProgram(QString::fromStdString(helper.string()));
        Start(m_pointer, {});
        QByteArray said;
        const QDeadlineTimer deadline(kTestDeadlineMs);
        while (!said.contains('\n') && m_pointer.waitForReadyRead(int(deadline.remainingTime())))
            said += m_pointer.readAllStandardOutput();
        return said.startsWith("ready");
    }
    std::string PointerSaid() { return m_pointer.readAllStandardError().toStdString(); }
    QString Said() { return QString::fromUtf8(m_sway.readAllStandardError().right(2000)); }
    QProcessEnvironment Environment() const { return m_env; }

    // A process as the test's user (another one where the test runs as root), which the kernel ends
    // should the test die first (the parent-death signal, which a change of user clears, is set
    // after it: sway and the program outlived a test killed).
    static void Start(QProcess &process, const QStringList &arguments)
    {
        QStringList args{QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
        if (const auto user = test_child::TheUser())
            args << QStringLiteral("--reuid=%1").arg(user->uid) << QStringLiteral("--regid=%1").arg(user->gid)
                 << QStringLiteral("--clear-groups");
        process.start(QStringLiteral("setpriv"), args << process.program() << arguments);
        process.waitForStarted(kTestDeadlineMs);
    }

    // swaymsg's answer, as JSON.
    QJsonDocument Message(const QStringList &arguments) const
    {
        QProcess msg;
        msg.setProcessEnvironment(m_env);
        msg.setProgram(QStringLiteral("swaymsg"));
        Start(msg, QStringList{QStringLiteral("-s"), QString::fromStdString((m_runtime / Socket("sway-ipc.").toStdString()).string())} + arguments);
        msg.waitForFinished(kTestDeadlineMs);
        return QJsonDocument::fromJson(msg.readAllStandardOutput());
    }
    void SetScale(const char *scale) const
    {
        Message({QStringLiteral("output"), QStringLiteral("HEADLESS-1"), QStringLiteral("scale"), QString::fromLatin1(scale)});
    }
    // The rectangles sway gives the output and the window of a process, in its logical pixels.
    QRect Output(const char *name = "HEADLESS-1") const
    {
        for (const QJsonValue &output : Message({QStringLiteral("-t"), QStringLiteral("get_outputs")}).array())
            if (output.toObject().value(QStringLiteral("name")).toString() == QLatin1String(name))
                return Find(output.toObject());
        return {};
    }
    QRect WindowOf(qint64 pid) const { return WindowIn(Message({QStringLiteral("-t"), QStringLiteral("get_tree")}).object(), pid); }
    // The windows (toplevels) of a process.
    int WindowsOf(qint64 pid) const
    {
        return CountIn(Message({QStringLiteral("-t"), QStringLiteral("get_tree")}).object(), pid);
    }
    // A click of the pointer's left button (or another) at a point of sway's layout; at the spot
    // of an earlier click, once Qt's double-click interval has passed since that one.
    void Click(QPoint at, const char *button = "button1") const
    {
        Message({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QStringLiteral("set"),
                 QString::number(at.x()), QString::number(at.y())});
        m_clicks.Around(at, [&] {
            for (const char *step : {"press", "release"})
                Message({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QString::fromLatin1(step),
                         QString::fromLatin1(button)});
            return true;
        });
    }
    void PointerTo(QPoint at) const
    {
        Message({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QStringLiteral("set"),
                 QString::number(at.x()), QString::number(at.y())});
    }

private:
    QString Socket(const char *prefix) const
    {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(m_runtime, ec))
            if (const std::string name = entry.path().filename().string(); name.rfind(prefix, 0) == 0 &&
                                                                            name.find(".lock") == std::string::npos)
                return QString::fromStdString(name);
        return {};
    }
    static QRect Find(const QJsonObject &node)
    {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                     r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt());
    }
    static QRect WindowIn(const QJsonObject &node, qint64 pid)
    {
        if (node.value(QStringLiteral("pid")).toInteger() == pid)
            return Find(node);
        for (const char *key : {"nodes", "floating_nodes"})
            for (const QJsonValue &child : node.value(QLatin1String(key)).toArray())
                if (const QRect r = WindowIn(child.toObject(), pid); r.isValid())
                    return r;
        return {};
    }

    static int CountIn(const QJsonObject &node, qint64 pid)
    {
        int count = node.value(QStringLiteral("pid")).toInteger() == pid ? 1 : 0;
        for (const char *key : {"nodes", "floating_nodes"})
            for (const QJsonValue &child : node.value(QLatin1String(key)).toArray())
                count += CountIn(child.toObject(), pid);
        return count;
    }

    std::filesystem::path m_folder, m_runtime;
    QProcess m_sway;
    QProcess m_pointer;
    QProcessEnvironment m_env;
    mutable ClickSpacing m_clicks;
};

// The program, copied where the test's user reaches it, started under `sway` with settings of
// that user's and the variables `extra`; ended with the object.
class SwayProgram {
public:
    SwayProgram(const test_child::ReachableFolder &folder, const Sway &sway, const std::map<QString, QString> &extra = {})
    {
        const std::filesystem::path program = folder.Path() / "zk470";
        std::error_code ec;
        std::filesystem::copy_file(ProgramUnderTest().toStdString(), program, std::filesystem::copy_options::overwrite_existing, ec);
        const QString configHome = QString::fromStdString((folder.Path() / "config").string());
        WriteLoopbackSettings(configHome, m_port.port);
        for (const std::filesystem::path &p : {folder.Path() / "config", folder.Path() / "config" / "ZK-470",
                                               folder.Path() / "config" / "ZK-470" / "QX-ZK-470-GV1.00_GB2312.conf"})
            test_child::GiveToTheUser(p);
        QProcessEnvironment env = sway.Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        m_app.setProcessEnvironment(env);
        m_app.setProgram(QString::fromStdString(program.string()));
        Sway::Start(m_app, {});
    }
    ~SwayProgram()
    {
        End(m_app);
    }
    qint64 Pid() const { return m_app.processId(); }
    bool Running() const { return m_app.state() == QProcess::Running; }
    std::string Said() { return m_app.readAllStandardError().toStdString(); }

private:
    RefusingPort m_port;
    QProcess m_app;
};

TEST(DesktopScale, OnWaylandAChangeOfTheOutputsScaleFitsTheWindowAgainAndIsNoDisplayChange)
{
#ifndef ZK_HAVE_QT_PLATFORM_HEADERS
    GTEST_SKIP() << "built without Qt's platform headers (qt6-base-private-dev): the window is fitted at the start only";
#endif
    test_child::ReachableFolder folder;
    Sway sway(folder.Path());
    ASSERT_TRUE(sway.Running()) << "sway does not start (make deps installs it): " << sway.Said().toStdString();

    SwayProgram app(folder, sway);
    const qint64 pid = app.Pid();

    struct Step {
        const char *scale;  // sway's scale of the output; the window in its logical pixels
        QSize window;
    };
    // At 2 the output is 960 x 540 of sway's pixels over 1920 x 1080 device pixels: the window takes
    // 148/96 (1856 x 1078 device pixels). At 1 it is back at 1. At 1.5 sway asks for a buffer
    // at 2 and shows it at 1.5: the window fits 1280 x 720 at its own size.
    const Step steps[] = {{"2", {928, 539}}, {"1", {1204, 699}}, {"2", {928, 539}},
                          {"1", {1204, 699}}, {"1.5", {1204, 699}}, {"1", {1204, 699}}};
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string("scale ") + step.scale);
        sway.SetScale(step.scale);
        QRect window;
        EXPECT_TRUE(WaitUntil([&] { return (window = sway.WindowOf(pid)).size() == step.window; }, kTestDeadlineMs))
            << window.width() << "x" << window.height() << " at " << window.x() << "," << window.y() << "; " << app.Said();
        const QRect output = sway.Output();
        EXPECT_TRUE(output.contains(window)) << window.width() << "x" << window.height() << " at " << window.x() << ","
                                             << window.y() << " on " << output.width() << "x" << output.height();
    }
}

// Two outputs side by side, HEADLESS-1 at scale 2 (960 x 540 of sway's pixels over 1920 x 1080)
// and HEADLESS-2 at 1.
constexpr char kOutputsAt2And1[] = "output HEADLESS-1 resolution 1920x1080 position 0 0 scale 2\n"
                                   "output HEADLESS-2 resolution 1920x1080 position 960 0 scale 1\n";

// Sway with two outputs side by side, HEADLESS-1 at scale 2 (960 x 540 of sway's pixels over
// 1920 x 1080) and HEADLESS-2 at 1: the window moved from one to the other takes that output's
// fitting ratio there, and a click lands on the control drawn under the pointer.
TEST(DesktopScale, AWindowMovedToAWaylandOutputOfAnotherScaleTakesItsFittingRatioThereAndTakesClicksWhereItDraws)
{
    const ViewButtons buttons = ButtonsOfTheView();
    // Moved as soon as it shows (while the program still sets itself up), and once it is idle.
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "moved as soon as it shows" : "moved once idle");
        test_child::ReachableFolder folder;
        Sway sway(folder.Path(), kOutputsAt2And1, 2);
        ASSERT_TRUE(sway.Running()) << "sway does not start (make deps installs it): " << sway.Said().toStdString();
        ASSERT_TRUE(sway.AddPointer()) << "no virtual pointer under sway: " << sway.PointerSaid();
        SwayProgram app(folder, sway);
        const qint64 pid = app.Pid();
        QRect window;
        const auto standsOn = [&](const char *output, QSize size) {
            return WaitUntil(
                [&] { return (window = sway.WindowOf(pid)).size() == size && sway.Output(output).contains(window); }, kTestDeadlineMs);
        };
        const auto said = [&] {
            return std::to_string(window.width()) + "x" + std::to_string(window.height()) + " at " +
                   std::to_string(window.x()) + "," + std::to_string(window.y()) + "; " + app.Said();
        };
        const auto settled = [&] { return Settled([&] { return std::size_t(sway.WindowsOf(pid)); }); };
        // On the output at 2 the window takes 148/96: 1856 x 1078 device pixels, 928 x 539 of sway's.
        ASSERT_TRUE(standsOn("HEADLESS-1", {928, 539})) << said();
        if (!early) {
            ASSERT_TRUE(settled()) << said();
        }
        sway.Message({QStringLiteral("[pid=%1]").arg(pid), QStringLiteral("move"), QStringLiteral("container"),
                      QStringLiteral("to"), QStringLiteral("output"), QStringLiteral("HEADLESS-2")});
        // At 1 there, its own size: 1204 x 699.
        EXPECT_TRUE(standsOn("HEADLESS-2", {1204, 699})) << said();
        ASSERT_TRUE(settled()) << said();
        // A click on DATA opens its menu under DATA, a popup that sway does not list. A click on its
        // first item, blocked while no device is connected, leaves it open; an open menu takes the
        // next click, wherever it lands, to close, so the click on MIX after it opens nothing and
        // the one after that opens the mixer. A menu that opened elsewhere would be closed by the
        // click on the item's place (the response graph's there, which opens no window), and a
        // click that missed DATA would not open it: either leaves the first click on MIX to open
        // the mixer.
        // So at a second opening of DATA, and for the menu a right click on a number edit opens,
        // whose first item (Undo, with nothing to undo) is disabled, at the click.
        struct Opening {
            const char *what;
            QPoint click, item;
            const char *button;
        };
        const Opening openings[] = {
            {"DATA", buttons.data, buttons.machinePresetItem, "button1"},
            {"DATA again", buttons.data, buttons.machinePresetItem, "button1"},
            {"a number edit's menu", buttons.numberEdit, buttons.numberEdit + buttons.editMenuItem, "button3"},
        };
        for (const Opening &o : openings) {
            SCOPED_TRACE(o.what);
            sway.Click(window.topLeft() + o.click, o.button);
            sway.Click(window.topLeft() + o.item);
            sway.Click(window.topLeft() + buttons.mix);
            EXPECT_FALSE(WaitUntil([&] { return sway.WindowsOf(pid) > 1; }, 3000))
                << "the menu did not open there: MIX opened the mixer";
            if (sway.WindowsOf(pid) > 1)
                break;
        }
        if (sway.WindowsOf(pid) == 1) {
            sway.Click(window.topLeft() + buttons.mix);
            EXPECT_TRUE(WaitUntil([&] { return sway.WindowsOf(pid) == 2; }, kTestDeadlineMs)) << "MIX opened no window; " << said();
        }
        EXPECT_TRUE(app.Running()) << said();
    }
}

// The same two outputs: the window moved back and forth, 1 -> 2 -> 1 -> 2 and so on, 8 moves, is
// fitted on each output it comes to. Sway centres a window moved to another output at the size it
// has, and the window of 1204 x 699 centred on the output of 960 x 540 still overlaps the other one:
// Qt keeps the output its surface entered first. There the window keeps the corner sway centred it
// at (a window cannot place itself on Wayland), its middle on that output. Moved as soon as it
// shows and each time as soon as it is fitted, and once idle with each move after it stood still.
TEST(DesktopScale, AWindowMovedBackAndForthBetweenWaylandOutputsOfTwoScalesIsFittedOnEachEveryTime)
{
#ifndef ZK_HAVE_QT_PLATFORM_HEADERS
    GTEST_SKIP() << "built without Qt's platform headers (qt6-base-private-dev): the window keeps the output entered first";
#endif
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "moved at once" : "moved once settled");
        test_child::ReachableFolder folder;
        Sway sway(folder.Path(), kOutputsAt2And1, 2);
        ASSERT_TRUE(sway.Running()) << "sway does not start (make deps installs it): " << sway.Said().toStdString();
        SwayProgram app(folder, sway);
        const qint64 pid = app.Pid();
        QRect window;
        const auto said = [&] {
            return std::to_string(window.width()) + "x" + std::to_string(window.height()) + " at " + std::to_string(window.x()) +
                   "," + std::to_string(window.y()) + "; " + app.Said();
        };
        // At 2: 148/96, 928 x 539 of sway's pixels; at 1 its own size.
        const auto fitted = [&](const char *output) {
            const QSize size = QByteArray(output) == "HEADLESS-1" ? QSize(928, 539) : QSize(1204, 699);
            return WaitUntil([&] { return (window = sway.WindowOf(pid)).size() == size && sway.Output(output).contains(window.center()); },
                             kTestDeadlineMs);
        };
        // Standing still for a second: the program took the move in.
        const auto still = [&] {
            QRect before = sway.WindowOf(pid);
            QElapsedTimer quiet;
            quiet.start();
            return WaitUntil(
                [&] {
                    if (const QRect now = sway.WindowOf(pid); now != before) {
                        before = now;
                        quiet.restart();
                    }
                    return quiet.elapsed() >= 1000;
                },
                kTestDeadlineMs);
        };
        ASSERT_TRUE(fitted("HEADLESS-1")) << said();
        if (!atOnce) {
            ASSERT_TRUE(Settled([&] { return std::size_t(sway.WindowsOf(pid)); })) << said();
        }
        for (int move = 1; move <= 8; ++move) {
            const char *to = move % 2 ? "HEADLESS-2" : "HEADLESS-1";
            SCOPED_TRACE("move " + std::to_string(move) + " to " + to);
            if (!atOnce) {
                ASSERT_TRUE(still()) << said();
            }
            sway.Message({QStringLiteral("[pid=%1]").arg(pid), QStringLiteral("move"), QStringLiteral("container"), QStringLiteral("to"),
                          QStringLiteral("output"), QString::fromLatin1(to)});
            EXPECT_TRUE(fitted(to)) << said();
            // Wholly on the output of 1920 x 1080, as sway centred it there.
            if (QByteArray(to) == "HEADLESS-2") {
                EXPECT_TRUE(sway.Output(to).contains(window)) << said();
            }
        }
        // And it stays so.
        EXPECT_TRUE(still()) << said();
        EXPECT_EQ(sway.WindowOf(pid).size(), QSize(928, 539)) << said();
        EXPECT_TRUE(app.Running()) << said();
    }
}

// A global factor below 1 (QT_SCALE_FACTOR=0.75, the user's wish for smaller things) under sway:
// the program keeps running when the pointer enters its window and crosses its controls.
TEST(DesktopScale, OnWaylandAGlobalFactorBelowOneKeepsTheProgramRunningWhenThePointerEntersItsWindow)
{
    struct Case {
        const char *scale;   // the output's
        const char *factor;  // QT_SCALE_FACTOR
    };
    const Case cases[] = {{"1", "0.75"}, {"1", "0.5"}, {"2", "0.75"}};
    const ViewButtons buttons = ButtonsOfTheView();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("output at ") + c.scale + ", QT_SCALE_FACTOR=" + c.factor);
        test_child::ReachableFolder folder;
        Sway sway(folder.Path(), "output HEADLESS-1 resolution 1920x1080 scale " + QByteArray(c.scale) + "\n");
        ASSERT_TRUE(sway.Running()) << "sway does not start (make deps installs it): " << sway.Said().toStdString();
        ASSERT_TRUE(sway.AddPointer()) << "no virtual pointer under sway: " << sway.PointerSaid();
        SwayProgram app(folder, sway, {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.factor)}});
        const qint64 pid = app.Pid();
        QRect window;
        ASSERT_TRUE(WaitUntil([&] { return (window = sway.WindowOf(pid)).isValid(); }, kTestDeadlineMs)) << app.Said();
        const qreal factor = QByteArray(c.factor).toDouble();
        // Into the window, over its title strip and the DATA and MIX buttons, then its middle.
        for (const QPoint logical : {QPoint(600, 20), buttons.data, buttons.mix, QPoint(602, 350)}) {
            sway.PointerTo(window.topLeft() + QPoint(int(logical.x() * factor), int(logical.y() * factor)));
            QThread::msleep(300);
        }
        EXPECT_FALSE(WaitUntil([&] { return !app.Running(); }, 1500)) << app.Said();
        EXPECT_TRUE(sway.WindowOf(pid).isValid()) << app.Said();
    }
}

}  // namespace
