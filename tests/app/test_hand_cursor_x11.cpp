// The hand cursor on an X server of the test's own (Xvfb): the server shows the hand at the ratio
// it was drawn for, and a click lands where the server puts the hot spot, which must be the
// finger tip at 1x, 1.5x and 2x. Wayland takes the hot spot in logical pixels instead.
#include "platform/qt/HandCursor.h"

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"
#include "tests/support/XvfbServer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The cursor the X server shows now: its picture (ARGB) and hot spot.
struct ServerCursor {
    int width = 0, height = 0, hotX = -1, hotY = -1;
    std::vector<uint32_t> pixels;
    int Alpha(int x, int y) const { return int(pixels[std::size_t(y * width + x)] >> 24); }
};

ServerCursor CurrentCursor(xcb_connection_t *c)
{
    ServerCursor cursor;
    std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> reply(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr), &std::free);
    if (!reply)
        return cursor;
    cursor.width = reply->width;
    cursor.height = reply->height;
    cursor.hotX = reply->xhot;
    cursor.hotY = reply->yhot;
    const uint32_t *image = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    cursor.pixels.assign(image, image + std::size_t(reply->width) * reply->height);
    return cursor;
}

TEST(HandCursor, TheHotSpotIsTheFingerTipInThePicturesOwnPixelsOnX11AndInLogicalPixelsOnWayland)
{
    struct Case {
        qreal ratio;
        QPoint x11, wayland;
    };
    for (const Case &c : {Case{1, {11, 1}, {11, 1}}, Case{1.25, {13, 1}, {11, 1}}, Case{1.5, {16, 1}, {11, 1}},
                          Case{2, {22, 2}, {11, 1}}}) {
        EXPECT_EQ(HandCursorHotSpot(c.ratio, false), c.x11) << c.ratio;
        EXPECT_EQ(HandCursorHotSpot(c.ratio, true), c.wayland) << c.ratio;
    }
}

TEST(HandCursor, OnAnXServerAClickLandsOnTheFingerTipAtEveryScale)
{
    const XvfbServer &server = ProcessXvfbServer(QStringLiteral("1024x768"));
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    qputenv("DISPLAY", server.Display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QtTestApp();
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *c = x11->connection();
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));

    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTestDeadlineMs));
    int step = 0;
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const int side = int(std::lround(32 * ratio));
        window.setCursor(MakeHandCursor(ratio));
        QCursor::setPos(window.mapToGlobal(QPoint(150 + ++step, 150)));
        ServerCursor shown;
        ASSERT_TRUE(WaitUntil([&] { return (shown = CurrentCursor(c)).width == side; }, kTestDeadlineMs))
            << "the server shows a cursor of " << shown.width << " pixels";
        ASSERT_EQ(shown.height, side);
        // The finger tip: the topmost row with ink, and across the finger one logical pixel below.
        int tip = -1;
        for (int y = 0; y < side && tip < 0; ++y)
            for (int x = 0; x < side && tip < 0; ++x)
                if (shown.Alpha(x, y) > 0)
                    tip = y;
        ASSERT_GE(tip, 0);
        const int below = tip + int(std::ceil(ratio));
        int left = side, right = -1;
        for (int x = 0; x < side; ++x)
            if (shown.Alpha(x, below) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GE(shown.hotY, tip - 1);
        EXPECT_LE(shown.hotY, below);
        EXPECT_GE(shown.hotX, left) << "the hot spot is left of the finger";
        EXPECT_LE(shown.hotX, right) << "the hot spot is right of the finger";
    }
}

}  // namespace
