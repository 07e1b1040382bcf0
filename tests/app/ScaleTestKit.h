#pragma once
// What the scale tests share: a loopback port that refuses the program's link, and a window's
// picture on a screen of a ratio of its own.

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
};

// The window moved onto a screen and painted there; its picture in device pixels.
inline QImage ShotOn(QWidget &window, QScreen *screen)
{
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
    window.show();
    EXPECT_TRUE(WaitUntil([&] { return window.screen() == screen; }, kTestDeadlineMs)) << screen->name().toStdString();
    QCoreApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
