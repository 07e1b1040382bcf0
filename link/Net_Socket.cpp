#include "link/Net_Socket.h"

#include "link/IcmpEcho.h"
#include "link/KTVCommand.h"
#include "link/LinkMessages.h"
#include "link/LinkState.h"
#include "link/Ping_Net_Thread.h"
#include "platform/GlobalData.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEchoTimeoutMs = 3000;
constexpr int kReconnectPauseMs = 2000;
constexpr int kSilenceLimitSeconds = 4;
constexpr int kWifiResetWaitMs = 30000;
constexpr int kWifiResetSettleMs = 4000;
constexpr int kMaxSendAttempts = 2;
constexpr int kLinkTimeoutMs = 1000;  // send and receive time-outs of every connection

int PollFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        return p.revents;
    }
}

// The device's address and port (g_strWifiIp, g_nWifiPort).
bool DeviceAddress(sockaddr_in &addr)
{
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(g_nWifiPort.load()));
    return ::inet_pton(AF_INET, g_strWifiIp.Get().c_str(), &addr.sin_addr) == 1;
}

// A connection that the device has not closed, to its present address and port.
bool IsOpenToDevice(int fd)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    while (::poll(&p, 1, 0) < 0)
        if (errno != EINTR)
            return false;
    if (p.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL))
        return false;
    sockaddr_in peer{}, device{};
    socklen_t len = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0 && DeviceAddress(device) &&
           peer.sin_addr.s_addr == device.sin_addr.s_addr && peer.sin_port == device.sin_port;
}

}  // namespace

struct CNet_Socket::Waiter {
    std::mutex mutex;
    std::condition_variable cv;
};

CNet_Socket::CNet_Socket() : m_waiter(std::make_unique<Waiter>())
{
    m_pingThread = std::make_unique<CPing_Net_Thread>([this](const std::atomic<bool> &running) {
        CheckConnection(running);
    });
}

CNet_Socket::~CNet_Socket()
{
    StopPing(false);
    Close();
}

// ---- connection -------------------------------------------------------------------------------

bool CNet_Socket::Connect()
{
    if (!m_reachable.load())
        return false;
    // Where no echo can be sent, the check's fresh connection is the proof, and the device sees
    // no second one.
    int fd = m_probeFd.exchange(-1);
    if (fd >= 0 && !IsOpenToDevice(fd)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0 && Echo() == CIcmpEcho::Answer::NoReply)
        return false;
    Close();
    // A firmware update stretches the receive time-out per stage; a new connection starts from the
    // link's own second again, or a silent device would be noticed only after the last stage's wait.
    m_sendTimeoutMs = kLinkTimeoutMs;
    m_recvTimeoutMs = kLinkTimeoutMs;
    if (fd < 0)
        fd = OpenConnection(m_sendTimeoutMs);
    if (fd < 0)
        return false;
    m_fd = fd;
    return true;
}

int CNet_Socket::OpenConnection(int timeoutMs)
{
    sockaddr_in addr{};
    if (!DeviceAddress(addr))
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    // Frames are small request/answer pairs: send each at once.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS || PollFor(fd, POLLOUT, timeoutMs) <= 0) {
            ::close(fd);
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

void CNet_Socket::DropProbe()
{
    const int fd = m_probeFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void CNet_Socket::Close()
{
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool CNet_Socket::Send(const std::uint8_t *buffer, std::size_t length)
{
    const int fd = m_fd.load();
    if (fd < 0 || (length > 0 && !buffer))
        return false;
    std::size_t sent = 0;
    while (sent < length) {
        const int ev = PollFor(fd, POLLOUT, m_sendTimeoutMs);
        if (ev <= 0 || (ev & (POLLERR | POLLNVAL)))
            return false;
        const ssize_t n = ::send(fd, buffer + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int CNet_Socket::ReceiveInto(std::size_t max, int &count)
{
    count = -1;
    const int fd = m_fd.load();
    if (fd < 0)
        return 0;
    const int ev = PollFor(fd, POLLIN, m_recvTimeoutMs);
    if (ev == 0)
        return NET_TIMEDOUT;
    if (ev < 0)
        return 0;
    const ssize_t n = ::recv(fd, m_rx.data(), max, 0);
    if (n >= 0) {
        count = static_cast<int>(n);
        return count;
    }
    switch (errno) {
    case EAGAIN: return NET_WOULDBLOCK;
    case ECONNRESET: return NET_CONNRESET;
    case ECONNABORTED:
    case EPIPE: return NET_CONNABORTED;
    case ETIMEDOUT: return NET_TIMEDOUT;
    default: return 0;
    }
}

int CNet_Socket::Receive(int &count) { return ReceiveInto(kNetRxSize, count); }
int CNet_Socket::ReceiveShort(int &count) { return ReceiveInto(16, count); }

bool CNet_Socket::SetRecvTimeout(int ms)
{
    if (ms < 0) {
        Close();
        return false;
    }
    m_recvTimeoutMs = ms;
    return true;
}

// ---- reachability -------------------------------------------------------------------------------

bool CNet_Socket::SameSubnet(const std::string &mask, const std::string &adapter, const std::string &device)
{
    in_addr m{}, a{}, d{};
    if (::inet_pton(AF_INET, mask.c_str(), &m) != 1 || ::inet_pton(AF_INET, adapter.c_str(), &a) != 1 ||
        ::inet_pton(AF_INET, device.c_str(), &d) != 1)
        return false;
    if (m.s_addr == 0)
        return false;
    return (a.s_addr & m.s_addr) == (d.s_addr & m.s_addr);
}

std::vector<CNet_Socket::Adapter> CNet_Socket::SystemAdapters()
{
    std::vector<Adapter> out;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        char a[INET_ADDRSTRLEN] = {}, m[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr, a, sizeof a);
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(i->ifa_netmask)->sin_addr, m, sizeof m);
        out.push_back({a, m});
    }
    ::freeifaddrs(list);
    return out;
}

bool CNet_Socket::IsOnDeviceSubnet() const
{
    const std::string device = g_strWifiIp.Get();
    const std::vector<Adapter> adapters = m_adapters ? m_adapters() : SystemAdapters();
    for (const Adapter &a : adapters)
        if (SameSubnet(a.mask, a.address, device))
            return true;
    return false;
}

void CNet_Socket::SetPinger(Pinger pinger)
{
    if (!pinger) {
        m_echo = nullptr;
        return;
    }
    m_echo = [pinger = std::move(pinger)](const std::string &address) {
        return pinger(address) ? CIcmpEcho::Answer::Reply : CIcmpEcho::Answer::NoReply;
    };
}

CIcmpEcho::Answer CNet_Socket::Echo() const
{
    const std::string device = g_strWifiIp.Get();
    if (device.empty())
        return CIcmpEcho::Answer::NoReply;
    if (m_echo)
        return m_echo(device);
    std::string why;
    const CIcmpEcho::Answer answer = CIcmpEcho::Ping(device, kEchoTimeoutMs, nullptr, &why);
    static std::atomic<bool> s_said{false};
    if (answer == CIcmpEcho::Answer::CannotPing && !s_said.exchange(true))
        std::fprintf(stderr, "zk470: no ping can be sent (%s); whether the device is there is found by connecting to it\n",
                     why.c_str());
    return answer;
}

bool CNet_Socket::Wait(int ms)
{
    std::unique_lock lock(m_waiter->mutex);
    return !m_waiter->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_interrupted.load(); });
}

void CNet_Socket::Interrupt()
{
    {
        std::lock_guard lock(m_waiter->mutex);
        m_interrupted = true;
    }
    m_waiter->cv.notify_all();
}

int CNet_Socket::CheckConnection(const std::atomic<bool> &running)
{
    DropProbe();  // the last check's connection, which no opening took
    if (!IsOnDeviceSubnet()) {
        if (!running)
            return 0;
        m_reachable = 0;
        Wait(m_checkPauseMs);
        return 0;
    }
    if (!running)
        return 0;
    int answer = m_reachable.load();
    if (!answer) {
        int probe = -1;
        switch (Echo()) {
        case CIcmpEcho::Answer::Reply: answer = 1; break;
        case CIcmpEcho::Answer::NoReply: break;
        case CIcmpEcho::Answer::CannotPing:
            // The connection the link would open is the test. While this link holds one, that
            // one answers for the device, which never sees a second.
            if (m_fd.load() >= 0) {
                answer = 1;
                break;
            }
            probe = OpenConnection(kLinkTimeoutMs);
            answer = probe >= 0;
            break;
        }
        if (answer) {
            if (g_bUpdateFinished.load()) {  // the module restarts after a firmware update
                if (probe >= 0)
                    ::close(probe);  // made before it settled: the view connects afresh
                probe = -1;
                Wait(5000);
                g_bUpdateFinished = 0;
            }
            if (!running) {
                if (probe >= 0)
                    ::close(probe);
                return 0;
            }
            // Kept for the network opening that the message brings (the view's, or the firmware
            // update's), not while another link is open or a connection was made meanwhile.
            const int mode = g_nLinkMode.load();
            if (probe >= 0 && (mode == LINK_NONE || mode == LINK_TCP) && m_fd.load() < 0)
                m_probeFd = probe;
            else if (probe >= 0)
                ::close(probe);
            // Marked before the view hears of it: the view's Connect() requires the mark.
            m_reachable = 1;
            PostToView(WM_LINK_OPEN_NETWORK, 0, 0);
        }
    }
    if (!running)
        return 0;
    m_reachable = answer;
    Wait(m_checkPauseMs);
    return m_reachable.load();
}

void CNet_Socket::StartPing()
{
    {
        std::lock_guard lock(m_waiter->mutex);
        m_interrupted = false;
    }
    if (m_pingThread)
        m_pingThread->StartTimer(500);
}

void CNet_Socket::StopPing(bool keepThread)
{
    if (!m_pingThread)
        return;
    Interrupt();
    m_pingThread->StopTimer();
    DropProbe();
    if (!keepThread) {
        m_pingThread->Quit();
        m_pingThread.reset();
    }
}

// ---- worker steps ---------------------------------------------------------------------------------

bool CNet_Socket::IsUsable() const { return g_bNetOpen.load() != 0; }

void CNet_Socket::RequestReconnect(CKTVCommand &cmd)
{
    // The stream is broken: a half-assembled frame from it must not join the next connection's bytes.
    cmd.ResetParser();
    m_reconnect = true;
}

bool CNet_Socket::NetWriteStep(CKTVCommand &cmd, const NextChangeFn &next)
{
    CSendData *h = cmd.GetFront();
    if (!h) {
        if (next) {
            if (auto frame = next())
                cmd.Add(std::move(frame));
        }
        return false;
    }
    if (h->GetCommand() != 0)  // firmware-update items travel through the update steps only
        return false;
    h->SetRetryCount(h->GetRetryCount() + 1);
    if (h->GetRetryCount() == kMaxSendAttempts + 1) {
        g_bNetOpen = 0;
        PostToView(WM_LINK_ERROR, 0, 0);
        return false;
    }
    if (h->GetRetryCount() > kMaxSendAttempts + 1)
        return false;
    h->ResetPosition();
    if (!Send(h->GetData(), static_cast<std::size_t>(h->GetLength()))) {
        RequestReconnect(cmd);
        return false;
    }
    if (h->GetNotifyMain()) {
        m_wifiResetPending = true;  // the module restarts: waited out in AfterStep, without the lock
        return false;
    }
    return true;
}

bool CNet_Socket::NetReadStep(CKTVCommand &cmd, LinkClock::time_point stepStart)
{
    const unsigned refusals = cmd.Refusals();
    for (;;) {
        int count = -1;
        const int r = Receive(count);
        if (r == NET_TIMEDOUT) {
            if (IsOnDeviceSubnet()) {
                RequestReconnect(cmd);
                return false;
            }
            g_bNetOpen = 0;
            PostToView(WM_LINK_ERROR, 0, 0);
            return true;
        }
        if (count > 0 && cmd.OnNetData(m_rx.data(), count))
            return true;
        // Refused: the parser rewound the head, and the next step sends it again at once (the write
        // step counts the attempt). The connection is sound, so no reconnect.
        if (cmd.Refusals() != refusals)
            return true;
        // A closed or failed connection answers every receive at once: handle it now instead of
        // spinning until the silence limit.
        const bool dead = count <= 0 && r != NET_WOULDBLOCK;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(LinkClock::now() - stepStart);
        if (dead || elapsed.count() >= kSilenceLimitSeconds) {
            if (g_bNetOpen.load()) {
                if (IsOnDeviceSubnet()) {
                    RequestReconnect(cmd);
                } else {
                    g_bNetOpen = 0;
                    PostToView(WM_LINK_ERROR, 0, 2);
                }
            }
            return false;
        }
    }
}

void CNet_Socket::NormalStep(CKTVCommand &cmd, const NextChangeFn &next)
{
    const LinkClock::time_point start = LinkClock::now();
    if (NetWriteStep(cmd, next))
        NetReadStep(cmd, start);
}

void CNet_Socket::AfterStep(CKTVCommand &cmd, const PauseFn &pause)
{
    (void)cmd;
    if (m_wifiResetPending) {
        m_wifiResetPending = false;
        if (!pause(kWifiResetWaitMs))
            return;
        g_bTransferring = 0;
        if (!pause(kWifiResetSettleMs))
            return;
        PostToView(WM_LINK_WIFI_RESET_DONE, 0, 0);
    }
    if (m_reconnect) {
        m_reconnect = false;
        Close();
        if (!pause(kReconnectPauseMs))
            return;
        Connect();
    }
}
