// The program on a scaled desktop. The process gets three offscreen screens of 192, 96 and 144
// DPI, which is how an X11 desktop set to 200 %, 100 % and 150 % passes its scale (Xft.dpi), and
// no Qt scale variable: the window opens at its physical size in device pixels with a fixed
// size, its skins are drawn at the screen's resolution (not blown up from 1x) and drawn again
// when the window moves to a screen of another scale, and lines one pixel wide keep one width
// at 150 %.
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
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "res/MixSkins.h"
#include "res/StripSkins.h"
#include "res/Skins.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/NoHidDevices.h"
#include "tests/support/TestDoubles.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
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
    static QApplication *app = [] {
        // The platform reads its screens when the application is made; the file goes after.
        const QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"screens": [
            {"name": "s200", "x": 0, "y": 0, "width": 3000, "height": 2000, "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "s100", "x": 3000, "y": 0, "width": 3000, "height": 2000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "s150", "x": 6000, "y": 0, "width": 3000, "height": 2000, "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
        for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                              "QT_SCALE_FACTOR_ROUNDING_POLICY"})
            qunsetenv(v);
        PrepareUiEnvironment();
        return &QtTestApp();
    }();
    return *app;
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

// The window moved onto a screen and painted there; its picture in device pixels.
QImage ShotOn(QWidget &window, QScreen *screen)
{
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
    window.show();
    EXPECT_TRUE(WaitUntil([&] { return window.screen() == screen; }, 5000)) << screen->name().toStdString();
    QCoreApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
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

// A loopback port that refuses connections: the program's link finds no device.
struct RefusingPort {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    RefusingPort()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~RefusingPort() { close(fd); }
};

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

}  // namespace
