/*
 * These tests exercise CClientSocket against a loopback listener (connect, send, receive into a
 * sink, time-out, peer close and refused connections) and CUsbMonitor's parsing of HID ids and its
 * wait loop on failing or woken descriptors.
 */
#include "link/ClientSocket.h"
#include "link/UsbMonitor.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A loopback listener on a port of the system's choosing.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed port asks the system for a free one; getsockname then reads back which port
        // was chosen.
        bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        listen(fd, 1);
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    // Closing the socket means a port taken from a destroyed Listener refuses connections.
    ~Listener() { close(fd); }
};

}  // namespace

TEST(ClientSocket, ConnectsSendsAndHandsReceivedBytesToTheSink)
{
    Listener l;
    CClientSocket s;
    std::vector<std::uint8_t> got;
    // Each received chunk replaces what was held before.
    s.SetSink([&](const std::uint8_t *d, std::size_t n) {
        got.assign(d, d + n);
        return 1;
    });
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port)) << s.error();
    const int peer = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    const std::uint8_t out[] = {1, 2, 3};
    ASSERT_TRUE(s.Send(out, 3));
    std::uint8_t in[8] = {};
    EXPECT_EQ(recv(peer, in, sizeof in, 0), 3);

    s.SetReceiveTimeoutMs(200);
    // With a 200 ms time-out, OnReceive returns 0 when nothing arrives.
    EXPECT_EQ(s.OnReceive(), 0);  // nothing yet: the time-out ends the wait
    EXPECT_FALSE(s.FrameReceived());
    const std::uint8_t reply[] = {9, 8, 7, 6};
    ASSERT_EQ(send(peer, reply, sizeof reply, 0), 4);
    EXPECT_EQ(s.OnReceive(), 4);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{9, 8, 7, 6}));
    EXPECT_TRUE(s.FrameReceived());

    close(peer);
    // Once the peer has closed, OnReceive returns -1.
    EXPECT_EQ(s.OnReceive(), -1);  // the peer closed
    s.Close();
    EXPECT_FALSE(s.Send(out, 3));
}

TEST(ClientSocket, RefusesBadAddressesAndClosedPorts)
{
    CClientSocket s;
    EXPECT_FALSE(s.Connect("not-an-address", 8899));
    EXPECT_FALSE(s.Connect("127.0.0.1", 0));
    int port;
    {
        Listener l;
        port = l.port;
    }
    // The port of a listener already closed is refused, with a time-out argument of 500.
    EXPECT_FALSE(s.Connect("127.0.0.1", port, 500));
    EXPECT_FALSE(s.IsOpen());
}

TEST(UsbMonitor, ReadsVendorAndProductFromTheHidId)
{
    std::uint16_t v = 0, p = 0;
    // The id has three colon-separated hex fields, and vendor and product come from the second and
    // third.
    EXPECT_TRUE(CUsbMonitor::ParseHidId("0003:00000483:00005750", v, p));
    EXPECT_EQ(v, 0x0483);
    EXPECT_EQ(p, 0x5750);
    // The rejected forms: empty, too few fields, trailing text, non-hex digits, and 0x10000, which
    // needs more than 16 bits.
    for (const char *bad : {"", "0003:0483", "0003:00000483:00005750x", "zz:1:2", "0003:10000:1"})
        EXPECT_FALSE(CUsbMonitor::ParseHidId(bad, v, p)) << bad;
    EXPECT_FALSE(CUsbMonitor::ParseHidId(nullptr, v, p));

    // Start may fail where no udev runs; either way Stop ends cleanly.
    CUsbMonitor m;
    if (m.Start([](const UsbDeviceEvent &) {})) {
        EXPECT_TRUE(m.IsRunning());
    }
    m.Stop();
    EXPECT_FALSE(m.IsRunning());
}

TEST(UsbMonitor, WaitEndsOnAFailingMonitorInsteadOfSpinning)
{
    int wake[2];
    ASSERT_EQ(::pipe2(wake, O_CLOEXEC), 0);
    int hungUp[2];
    ASSERT_EQ(::pipe2(hungUp, O_CLOEXEC), 0);
    ::close(hungUp[1]);
    constexpr int kClosedFd = 4000;
    // The check proves descriptor 4000 is not open.
    ASSERT_EQ(::fcntl(kClosedFd, F_GETFD), -1);
    struct Case {
        const char *name;
        int monitorFd;
    } cases[] = {
        {"closed descriptor", kClosedFd},  // poll reports it invalid on every call
        {"hung-up pipe", hungUp[0]},      // the write end is gone: a hang-up on every call
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int notices = 0;
        auto done = std::async(std::launch::async, [&] {
            return CUsbMonitor::WaitLoop(c.monitorFd, wake[0], [&] { ++notices; });
        });
        // On a time-out, a byte on the wake pipe releases a loop that is still spinning before the
        // test fails.
        if (done.wait_for(std::chrono::milliseconds(kTestDeadlineMs)) != std::future_status::ready) {
            const char b = 1;
            ASSERT_EQ(::write(wake[1], &b, 1), 1);  // let a spinning loop go, then fail
            done.wait();
            FAIL() << "the wait kept polling a failing descriptor";
        }
        EXPECT_FALSE(done.get());
    }
    ::close(hungUp[0]);

    // The wake-up ends it with true.
    const char b = 1;
    // The wake byte is written before the call, so WaitLoop returns true even though the monitor
    // pipe stays idle.
    ASSERT_EQ(::write(wake[1], &b, 1), 1);
    int idle[2];
    ASSERT_EQ(::pipe2(idle, O_CLOEXEC), 0);
    EXPECT_TRUE(CUsbMonitor::WaitLoop(idle[0], wake[0], [] {}));
    for (int fd : {idle[0], idle[1], wake[0], wake[1]})
        ::close(fd);
}
