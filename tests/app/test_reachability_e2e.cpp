// The network link as an ordinary user meets it where no ping can be sent (the kernel's default
// net.ipv4.ping_group_range, no raw socket, no ping program or one without the right to ping), and
// as root or a user whom the range admits: in a network namespace of the test's own, the real link
// controller, reachability check and transports reach the simulated device on 127.0.0.1 by
// themselves and on the Connect button, and fail on it with the Wi-Fi message.
#include "tests/app/LinkE2EKit.h"
#include "tests/support/ChildProcess.h"

#include "res/Strings.h"

#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace {

enum class Who {
    Root,                   // raw ICMP sockets
    AdmittedUser,           // an ordinary user in ping_group_range: ICMP datagram sockets
    UserWithoutPing,        // an ordinary user, the default range, no ping program on PATH
    UserWithPowerlessPing,  // the same with a ping program that may not open its socket
};

constexpr int kCannotTest = 77;  // the child's exit when this machine cannot make the namespace

bool WriteText(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Moves this forked process into a network namespace of its own with `lo` up, in which it then acts
// as `who`. Run by root, an ordinary user is the test's other user; run by an ordinary user, the
// namespace comes with a user namespace, where it is root without capabilities. "" or why not.
std::string EnterOwnNetwork(Who who)
{
    const bool root = ::geteuid() == 0;
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    if (::unshare(root ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("no network namespace of its own: ") + std::strerror(errno);
    if (!root && (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", "0 " + uid + " 1") ||
                  !WriteText("/proc/self/gid_map", "0 " + gid + " 1")))
        return std::string("no identity in the user namespace: ") + std::strerror(errno);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &lo) == 0 && (lo.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    if (s >= 0)
        ::close(s);
    if (!up)
        return std::string("lo does not come up: ") + std::strerror(errno);
    if (who == Who::AdmittedUser &&
        !WriteText("/proc/sys/net/ipv4/ping_group_range", root ? "0 2147483647" : "0 0"))
        return std::string("ping_group_range not written: ") + std::strerror(errno);
    if (who == Who::Root)
        return {};
    if (root) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(test_child::kOtherGroup) != 0 ||
            ::setuid(test_child::kOtherUser) != 0)
            return std::string("the other user cannot be taken: ") + std::strerror(errno);
        return {};
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0)
        return std::string("capabilities not dropped: ") + std::strerror(errno);
    return {};
}

// The link's world of LinkE2E, made inside the child's namespace, with the system's own echo.
struct World : LinkE2E {
    World()
    {
        SetUp();
        backend->Net().SetPinger(nullptr);
    }
    ~World() override { TearDown(); }
    void TestBody() override {}

    // What the user meets; says each failure on stderr and answers their number.
    int Scenario()
    {
        int failures = 0;
        const auto check = [&](bool ok, const char *what) {
            if (!ok) {
                std::fprintf(stderr, "FAILED: %s\n", what);
                ++failures;
            }
        };
        // At start, with no USB device, the network link opens by itself.
        check(ConnectOverTcp(), "the link opens by itself at start");
        check(g_nLinkMode.load() == LINK_TCP && linkView.connectedShown == 1, "the view shows the network link");
        check(GreetedSince(0), "the device gets the hello and version requests");

        // Connect closes the link; Connect again opens it.
        ctrl->OnConnectButton();
        check(!ctrl->Connected() && linkView.connectedShown == 0, "Connect closes the link");
        const std::size_t before = dev.Requests().size();
        ctrl->OnConnectButton();
        check(PumpUntil([&] { return g_bDeviceOnline.load() && ctrl->Connected() && !g_bTransferring.load(); }),
              "Connect opens the link again");
        check(GreetedSince(before), "the device is greeted again");

        // With the device gone, Connect says that the Wi-Fi connection failed.
        ctrl->OnConnectButton();
        server.Stop();
        boxes.Clear();
        ctrl->OnConnectButton();
        const auto shown = boxes.Shown();
        check(!ctrl->Connected() && g_nLinkMode.load() == LINK_NONE, "no link without the device");
        check(shown.size() == 1 && shown[0].text == Tr(StrId::WifiFail), "the Wi-Fi failure message is shown");
        return failures;
    }

    // The device was asked for its hello and then its version: the handshake of a link opening. A
    // hello whose answer comes later than the link waits (a busy machine) is sent again.
    bool GreetedSince(std::size_t from)
    {
        const auto reqs = dev.Requests();
        std::size_t at = from;
        while (at < reqs.size() && reqs[at].channel == SYS_HELLO)
            ++at;
        return at > from && at < reqs.size() && reqs[at].channel == SYS_VERSION;
    }
};

int RunAs(Who who, const std::string &path)
{
    if (const std::string why = EnterOwnNetwork(who); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return kCannotTest;
    }
    ::setenv("PATH", path.c_str(), 1);
    return World().Scenario();
}

class Reachability : public ::testing::TestWithParam<Who> {};

TEST_P(Reachability, TheLinkOpensByItselfAndOnConnectAndStderrSaysOnceWhereNoPingCanBeSent)
{
    const Who who = GetParam();
    test_child::ReachableFolder folder;
    const std::filesystem::path bin = folder.Path() / "bin";
    std::filesystem::create_directory(bin);
    if (who == Who::UserWithPowerlessPing) {
        // As iputils' ping answers where it has neither an ICMP socket nor a raw one.
        const std::filesystem::path ping = bin / "ping";
        std::FILE *f = std::fopen(ping.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#!/bin/sh\necho 'ping: socket: Operation not permitted' >&2\nexit 2\n", f);
        std::fclose(f);
        ::chmod(ping.c_str(), 0755);
    }
    ::chmod(bin.c_str(), 0755);

    const test_child::Ended ended = test_child::RunInChild([&] { return RunAs(who, bin.string()); });
    if (ended.Code() == kCannotTest)
        GTEST_SKIP() << ended.said;
    EXPECT_EQ(ended.Code(), 0) << ended.said;

    // stderr says once why no ping is sent, and only where none can be.
    const std::string line = "zk470: no ping can be sent (";
    std::size_t said = 0;
    for (std::size_t at = ended.said.find(line); at != std::string::npos; at = ended.said.find(line, at + 1))
        ++said;
    const bool pings = who == Who::Root || who == Who::AdmittedUser;
    EXPECT_EQ(said, pings ? 0u : 1u) << ended.said;
    // and names what stood in the way
    const char *cause = who == Who::UserWithoutPing         ? "no ping program on PATH"
                        : who == Who::UserWithPowerlessPing ? "ping: socket: Operation not permitted"
                                                            : "";
    EXPECT_NE(ended.said.find(cause), std::string::npos) << ended.said;
}

INSTANTIATE_TEST_SUITE_P(Users, Reachability,
                         ::testing::Values(Who::Root, Who::AdmittedUser, Who::UserWithoutPing,
                                           Who::UserWithPowerlessPing),
                         [](const ::testing::TestParamInfo<Who> &info) {
                             switch (info.param) {
                             case Who::Root: return "Root";
                             case Who::AdmittedUser: return "UserAdmittedToPing";
                             case Who::UserWithoutPing: return "UserWithNoPingProgram";
                             default: return "UserWithAPingProgramThatMayNotPing";
                             }
                         });

}  // namespace
