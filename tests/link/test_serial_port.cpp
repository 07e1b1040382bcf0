/*
 * Exercises CSerialPort against a pseudo terminal whose master side plays the device. Each test
 * opens the slave side through InitPort and starts the port's monitoring thread with a receiver
 * that is fed every incoming byte. It then submits frames, reads what was written from the master
 * and writes replies back. RecordingTarget collects what the port posts to its owner,
 * EndByteReceiver counts bytes and parser resets, and WaitFor polls until a condition holds. The
 * last test builds a fake sysfs tree to check ListComPorts and ChooseComPort.
 */
#include "link/SerialPort.h"

#include "link/KTVCommand.h"
#include "link/LinkMessages.h"
#include "link/LinkState.h"
#include "platform/GlobalData.h"
#include "protocol/CommandFrame.h"
#include "tests/sim/DeviceSim.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records every posted message id with its LPARAM under a mutex, because the port's thread posts
// while the test thread calls count().
struct RecordingTarget : IMessageTarget {
    std::mutex m;
    std::vector<std::pair<unsigned, LPARAM>> posted;
    // WPARAM is dropped; the tests check only the message id and LPARAM.
    void PostMessage(unsigned msg, WPARAM, LPARAM l) override
    {
        std::lock_guard g(m);
        posted.emplace_back(msg, l);
    }
    size_t count()
    {
        std::lock_guard g(m);
        return posted.size();
    }
};

// Counts bytes; a reply "frame" is complete at the byte 0xAA.
struct EndByteReceiver : ISerialReceiver {
    std::atomic<int> bytes{0};
    std::atomic<int> resets{0};
    // Returning true marks the reply complete. In the exchange test, Completed() reaching 1 after
    // the four-byte reply ending in 0xAA relies on this.
    bool OnSerialByte(std::uint8_t b) override
    {
        ++bytes;
        return b == 0xAA;
    }
    // The retry test expects two resets across the three writes of one unanswered item.
    void ResetParser() override { ++resets; }
};

// A pseudo terminal pair: the port under test opens the slave side, the test plays the device.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string name;
    Pty()
    {
        char buf[128];
        termios raw{};
        // With raw settings no byte is echoed or translated between master and slave, so frames
        // arrive exactly as written.
        cfmakeraw(&raw);
        // On failure name stays empty; the tests that depend on the pair assert it is not empty.
        if (openpty(&master, &slave, buf, &raw, nullptr) == 0)
            name = buf;
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    // Gathers bytes until waitMs passes, or until a 20 ms poll finds nothing after some bytes have
    // arrived. A large waitMs therefore only bounds a wait where nothing comes, and then the
    // result is empty.
    std::vector<std::uint8_t> ReadSome(int waitMs)
    {
        std::vector<std::uint8_t> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            std::uint8_t b[256];
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval tv{0, 20000};
            if (select(master + 1, &set, nullptr, nullptr, &tv) > 0) {
                const ssize_t n = read(master, b, sizeof b);
                if (n > 0)
                    out.insert(out.end(), b, b + n);
            } else if (!out.empty())
                break;
        }
        return out;
    }
};

template <class Pred>
// The bound only ends a failing wait.
bool WaitFor(Pred p, int ms = kTestDeadlineMs)
{
    // A last check after the deadline still counts a condition that became true during the final 5
    // ms sleep.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (p())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return p();
}

}  // namespace

TEST(SerialPort, OpensAt57600RawAndExchangesAFrame)
{
    Pty pty;
    ASSERT_FALSE(pty.name.empty());
    RecordingTarget owner;
    EndByteReceiver rx;
    CSerialPort port;
    ASSERT_TRUE(port.InitPort(&owner, pty.name)) << port.error();
    // The port's descriptor must carry 57600 baud, 8 data bits, no parity and one stop bit.
    termios tio{};
    ASSERT_EQ(tcgetattr(port.fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B57600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);

    ASSERT_TRUE(port.StartMonitoring(&rx));
    const std::vector<std::uint8_t> frame = {0x91, 0x91, 0x91, 0xEE, 0xA2, 0x01, 0xAA};
    port.Submit(frame, 500);
    // 10000 ms only bounds the wait; ReadSome returns once the frame is in and the line goes
    // quiet.
    EXPECT_EQ(pty.ReadSome(10000), frame);
    const std::uint8_t reply[] = {0x91, 0xEE, 0x51, 0xAA};
    ASSERT_EQ(write(pty.master, reply, sizeof reply), 4);
    EXPECT_TRUE(WaitFor([&] { return port.Completed() == 1; }));
    EXPECT_FALSE(port.IsBusy());
    // A completed exchange posts nothing to the owner.
    EXPECT_EQ(owner.count(), 0u);
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, RunsTheWorkersNormalStepAgainstTheDevice)
{
    // The serial port as the worker sees it: a link transport whose step never waits for the device.
    struct Parser : ISerialReceiver {
        CKTVCommand &cmd;
        explicit Parser(CKTVCommand &c) : cmd(c) {}
        bool OnSerialByte(std::uint8_t b) override
        {
            // Parsing on the port's thread takes g_csLink, the same lock step() holds, so parsing
            // and NormalStep never overlap on the shared CKTVCommand. A parser result of 1 is
            // reported as a complete reply.
            std::lock_guard lock(g_csLink);
            return cmd.OnSerialByte(b) == 1;
        }
        void ResetParser() override
        {
            std::lock_guard lock(g_csLink);
            cmd.ResetParser();
        }
    };
    ResetLinkState();
    Pty pty;
    ASSERT_FALSE(pty.name.empty());
    RecordingTarget owner;
    CKTVCommand cmd;
    cmd.SetOwner(&owner);
    Parser parser(cmd);
    zksim::Device device;
    CSerialPort port;
    ASSERT_TRUE(port.InitPort(&owner, pty.name)) << port.error();
    ASSERT_TRUE(port.StartMonitoring(&parser));
    ILinkTransport &link = port;
    EXPECT_TRUE(link.IsUsable());
    // Runs one NormalStep with a builder that supplies the status request whenever the queue needs
    // a change, and returns the queue size afterwards.
    const auto step = [&] {
        std::lock_guard lock(g_csLink);
        link.NormalStep(cmd, [] { return BuildSystemRequestFrame(SYS_STATUS, 0); });
        return cmd.GetCount();
    };
    EXPECT_EQ(step(), 1);  // an empty queue takes the next change (here the status request) only
    EXPECT_TRUE(pty.ReadSome(50).empty());
    step();  // handed to the port's thread
    EXPECT_EQ(step(), 1) << "an exchange under way is not started again";
    // Reads the request that the second step handed to the port's thread.
    const std::vector<std::uint8_t> request = pty.ReadSome(10000);
    // The simulator decodes the request and gives its answer as chunks; exactly one chunk is
    // expected here.
    const zksim::Response answer = device.Receive(request.data(), request.size());
    ASSERT_EQ(answer.chunks.size(), 1u);
    ASSERT_EQ(write(pty.master, answer.chunks[0].data(), answer.chunks[0].size()),
              static_cast<ssize_t>(answer.chunks[0].size()));
    EXPECT_TRUE(WaitFor([&] { return port.Completed() == 1; }));
    EXPECT_EQ(step(), 1) << "the answered head left the queue; the next change was taken";
    ASSERT_EQ(device.RequestCount(), 1u);
    EXPECT_EQ(device.Requests()[0].channel, SYS_STATUS);
    ASSERT_EQ(owner.count(), 1u);
    EXPECT_EQ(owner.posted[0].first, WM_DEV_STATUS_RECEIVED);
    port.ClosePort();
    EXPECT_FALSE(link.IsUsable());
}

TEST(SerialPort, UnansweredItemIsWrittenThreeTimesThenPostsTheLinkError)
{
    Pty pty;
    RecordingTarget owner;
    EndByteReceiver rx;
    CSerialPort port;
    ASSERT_TRUE(port.InitPort(&owner, pty.name)) << port.error();
    ASSERT_TRUE(port.StartMonitoring(&rx));
    const std::vector<std::uint8_t> frame = {1, 2, 3};
    // The item gets no reply: the test expects nine bytes, which is three writes of the three-byte
    // frame. It then expects two parser resets and finally WM_LINK_ERROR with LPARAM 3.
    port.Submit(frame, 100);
    std::vector<std::uint8_t> seen;
    // Each poll drains up to 50 ms of output, so every write is gathered before the error is seen.
    ASSERT_TRUE(WaitFor([&] {
        auto b = pty.ReadSome(50);
        seen.insert(seen.end(), b.begin(), b.end());
        return owner.count() > 0;
    }));
    EXPECT_EQ(seen.size(), 9u);  // three writes
    EXPECT_EQ(rx.resets.load(), 2);
    std::lock_guard g(owner.m);
    EXPECT_EQ(owner.posted[0], (std::pair<unsigned, LPARAM>{WM_LINK_ERROR, 3}));
}

TEST(SerialPort, RefusesPortsItCannotOpenOrTakeAndClosesFast)
{
    CSerialPort port;
    // A path that cannot be opened fails with an error text and leaves the port closed.
    EXPECT_FALSE(port.InitPort(nullptr, "/nonexistent/ttyZZ"));
    EXPECT_FALSE(port.error().empty());
    EXPECT_FALSE(port.IsOpen());

    Pty pty;
    CSerialPort first, second;
    ASSERT_TRUE(first.InitPort(nullptr, pty.name));
    EXPECT_FALSE(second.InitPort(nullptr, pty.name));  // held by the first, not shared

    // A failing configuration fails the opening instead of going on.
    EXPECT_FALSE(second.InitPort(nullptr, "/dev/null"));
    EXPECT_FALSE(second.IsOpen());

    EndByteReceiver rx;
    ASSERT_TRUE(first.StartMonitoring(&rx));
    // Closing while the thread waits for an item wakes it: a close that waited for nothing to
    // arrive would never return.
    EXPECT_TRUE(first.ClosePort());
    EXPECT_FALSE(first.IsOpen());
}

TEST(SerialPort, ListsPortsFromSysfsAndChoosesOne)
{
    const fs::path root = ScratchDir("serial_sysfs");
    const fs::path cls = root / "class/tty";
    const fs::path usbDev = root / "devices/pci0/usb1/1-1/1-1:1.0/ttyUSB0";
    const fs::path uart = root / "devices/platform/serial8250/tty/ttyS0";
    const fs::path ghost = root / "devices/platform/serial8250/tty/ttyS1";
    // tty0 gets no device link, and ttyS1 gets type 0 while ttyS0 gets type 4. ttyUSB0 sits under
    // a USB interface directory. Only ttyS0 and ttyUSB0 are expected to be listed.
    for (const auto &d : {cls / "ttyUSB0", cls / "ttyS0", cls / "ttyS1", cls / "tty0", usbDev, uart, ghost})
        fs::create_directories(d);
    // The product file lies in the USB device directory above the interface. It becomes the
    // description, and friendlyName appends the port name in parentheses.
    std::ofstream(root / "devices/pci0/usb1/1-1/product") << "CP2102 USB to UART Bridge Controller\n";
    std::ofstream(cls / "ttyS1/type") << "0\n";
    std::ofstream(cls / "ttyS0/type") << "4\n";
    fs::create_directory_symlink(usbDev, cls / "ttyUSB0/device");
    fs::create_directory_symlink(uart, cls / "ttyS0/device");
    fs::create_directory_symlink(ghost, cls / "ttyS1/device");

    std::vector<SerialPortInfo> ports;
    // false skips the open test. The last two arguments replace the sysfs class root and the
    // device-node root, which yields devicePath "/dev/ttyUSB0".
    ASSERT_TRUE(ListComPorts(ports, false, nullptr, cls.string(), "/dev"));
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].portName, "ttyS0");
    EXPECT_FALSE(ports[0].usbDevice);
    EXPECT_EQ(ports[1].portName, "ttyUSB0");
    EXPECT_TRUE(ports[1].usbDevice);
    EXPECT_EQ(ports[1].friendlyName, "CP2102 USB to UART Bridge Controller (ttyUSB0)");
    EXPECT_EQ(ports[1].description, "CP2102 USB to UART Bridge Controller");
    EXPECT_EQ(ports[1].devicePath, "/dev/ttyUSB0");

    // The open test drops ports that cannot be opened (none of these device nodes exists here).
    std::vector<SerialPortInfo> tested;
    ASSERT_TRUE(ListComPorts(tested, true, nullptr, cls.string(), (root / "nodev").string()));
    EXPECT_TRUE(tested.empty());

    // A remembered port that is still listed is kept. Otherwise ttyUSB0 is chosen here and written
    // back into remembered, and an empty list gives and stores "NULL".
    std::string remembered = "ttyS0";
    EXPECT_EQ(ChooseComPort(ports, remembered), "ttyS0");
    remembered = "ttyACM9";
    EXPECT_EQ(ChooseComPort(ports, remembered), "ttyUSB0");
    EXPECT_EQ(remembered, "ttyUSB0");
    EXPECT_EQ(ChooseComPort({}, remembered), "NULL");
    EXPECT_EQ(remembered, "NULL");

    std::string error;
    // A missing class directory fails the listing and fills error.
    EXPECT_FALSE(ListComPorts(ports, false, &error, (root / "missing").string()));
    EXPECT_FALSE(error.empty());
}
