/*
 * Checks whether an IPv4 address answers an ICMP echo, trying an ICMP datagram socket, then a raw
 * ICMP socket, then the ping program found on PATH. Each socket sends one hand-built 16-byte echo
 * request and waits until the timeout for the matching reply. The program's combined output is
 * read through a pipe and classed by its text. Ping reports which way it used and, when it cannot
 * ping at all, why each way failed.
 */
#include "link/IcmpEcho.h"

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Sums the bytes as big-endian 16-bit words, with an odd last byte as the high half of a word.
// Carries are folded back in before the sum is complemented: 0x1FFFE folds to 0xFFFE + 1 = 0xFFFF.
std::uint16_t InternetChecksum(const std::uint8_t *p, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    if (n & 1)
        sum += static_cast<std::uint32_t>(p[n - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// Clamped at zero, so once the deadline has passed, poll returns at once with no event rather than
// waiting.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Sends one echo request on fd and waits for its reply. raw: the socket delivers IP headers and
// every ICMP message of the host, so replies are matched by identifier and source.
bool EchoOn(int fd, const in_addr &dst, bool raw, int timeoutMs)
{
    // Shared by every call and thread, so concurrent echoes carry different sequence numbers; it
    // wraps after 65535.
    static std::atomic<std::uint16_t> s_seq{1};
    const std::uint16_t id = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
    const std::uint16_t seq = s_seq++;
    std::uint8_t req[16] = {ICMP_ECHO, 0, 0, 0,
                            static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
                            static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq),
                            'Z', 'K', '-', '4', '7', '0', 0, 0};
    // The checksum field is still zero here, as the sum over the whole message requires.
    const std::uint16_t sum = InternetChecksum(req, sizeof req);
    req[2] = static_cast<std::uint8_t>(sum >> 8);
    req[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = dst;
    if (::sendto(fd, req, sizeof req, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
        return false;

    // One deadline covers every datagram read, so unrelated replies do not extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero is the timeout; any error other than an interrupt also ends the wait.
        if (r <= 0)
            return false;
        std::uint8_t buf[1500];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n <= 0)
            continue;
        std::size_t off = 0;
        if (raw) {
            // The low nibble counts 32-bit words: a value of 5 skips a 20-byte header.
            off = static_cast<std::size_t>(buf[0] & 0x0F) * 4;  // IP header length
            if (from.sin_addr.s_addr != dst.s_addr)
                continue;
        }
        // The type, identifier and sequence fields lie within the first 8 bytes of the ICMP part.
        if (static_cast<std::size_t>(n) < off + 8)
            continue;
        const std::uint8_t *icmp = buf + off;
        const std::uint16_t rseq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
        const std::uint16_t rid = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
        // A datagram socket rewrites the identifier and filters by it itself.
        if (icmp[0] == ICMP_ECHOREPLY && rseq == seq && (!raw || rid == id))
            return true;
    }
}

// The environment of the ping program: this one's, in the C locale, so that its "PING" heading
// and "ttl=" are not translated.
std::vector<std::string> ProgramEnvironment()
{
    // Any LC_ALL already set is dropped, so that only the appended C value is present.
    std::vector<std::string> env;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    return env;
}

// What a program wrote, on one line, for a message.
std::string OneLine(const std::string &text)
{
    std::string line;
    std::size_t at = 0;
    // Joins the trimmed, non-empty lines with " / ", stopping once 200 characters are collected.
    // It quotes at most 200 characters, or gives "nothing" for empty output.
    while (at < text.size() && line.size() < 200) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string part = text.substr(at, end - at);
        part.erase(0, part.find_first_not_of(" \t\r"));
        part.erase(part.find_last_not_of(" \t\r") + 1);
        if (!part.empty())
            line += (line.empty() ? "" : " / ") + part;
        at = end + 1;
    }
    return line.empty() ? "nothing" : '"' + line.substr(0, 200) + '"';
}

CIcmpEcho::Answer PingProgram(const std::string &address, int timeoutMs, std::string &why)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        why = std::string("ping program: ") + std::strerror(errno);
        return CIcmpEcho::Answer::CannotPing;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Error messages go into the same pipe, so a failing program's words reach the reason text.
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The timeout is rounded up to whole seconds, with a minimum of 1: 1500 ms gives 2 and 0 gives
    // 1.
    const std::string wait = std::to_string(std::max(1, (timeoutMs + 999) / 1000));
    std::string a0 = "ping", a1 = "-n", a2 = "-c", a3 = "1", a4 = "-W", addr = address;
    std::string waitArg = wait;
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), waitArg.data(), addr.data(), nullptr};
    std::vector<std::string> env = ProgramEnvironment();
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // Found on this process's PATH, as a shell finds it.
    const int rc = ::posix_spawnp(&pid, "ping", &fa, nullptr, argv, envp.data());
    // The parent's write end is closed, so that reading sees end of file once the child exits.
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        why = rc == ENOENT ? std::string("no ping program on PATH") : std::string("ping program: ") + std::strerror(rc);
        return CIcmpEcho::Answer::CannotPing;
    }
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            timedOut = true;
            break;
        }
        char buf[256];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        // Keeps at most 1023 bytes but goes on reading, so the child never blocks on a full pipe.
        if (text.size() < 1023)
            text.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, 1023 - static_cast<ssize_t>(text.size()))));
    }
    ::close(out[0]);
    // A child killed here is reaped by the wait below, like one that exited.
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // One still waiting for its answer when the time ran out had sent its echo.
    if (timedOut)
        return CIcmpEcho::Answer::NoReply;
    // Only an output classed as unable to ping adds the program's words to the reason.
    const CIcmpEcho::Answer answer = CIcmpEcho::ProgramAnswer(text);
    if (answer == CIcmpEcho::Answer::CannotPing)
        why = "the ping program said " + OneLine(text);
    return answer;
}

}  // namespace

// Matches "ttl=" in any letter case.
bool CIcmpEcho::OutputHasReply(const std::string &output)
{
    std::string lower(output);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("ttl=") != std::string::npos;
}

CIcmpEcho::Answer CIcmpEcho::ProgramAnswer(const std::string &output)
{
    if (OutputHasReply(output))
        return Answer::Reply;
    // The "PING" heading, matched in capitals, shows that the program ran and sent the echo.
    return output.find("PING") != std::string::npos ? Answer::NoReply : Answer::CannotPing;
}

CIcmpEcho::Answer CIcmpEcho::Ping(const std::string &address, int timeoutMs, Method *used, std::string *why)
{
    if (used)
        *used = Method::None;
    in_addr dst{};
    // An address that is not an IPv4 literal gives no reply without any attempt being made.
    if (address.empty() || ::inet_pton(AF_INET, address.c_str(), &dst) != 1)
        return Answer::NoReply;

    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    // Saved before the raw attempt, which would overwrite errno.
    const int datagramError = fd < 0 ? errno : 0;
    bool raw = false;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd >= 0) {
        if (used)
            *used = raw ? Method::Raw : Method::Datagram;
        // Once a socket opens, its result is final: the program is not tried, even if the send
        // fails.
        const bool ok = EchoOn(fd, dst, raw, timeoutMs);
        ::close(fd);
        return ok ? Answer::Reply : Answer::NoReply;
    }
    // Both socket errors are kept for the reason, which is built only when the program also cannot
    // ping and the caller asked for one.
    const int rawError = errno;
    if (used)
        *used = Method::Program;
    std::string programWhy;
    const Answer answer = PingProgram(address, timeoutMs, programWhy);
    if (answer == Answer::CannotPing && why) {
        *why = std::string("ICMP datagram socket: ") + std::strerror(datagramError);
        if (datagramError == EACCES)
            *why += " (net.ipv4.ping_group_range admits none of this user's groups)";
        *why += std::string("; raw ICMP socket: ") + std::strerror(rawError) + "; " + programWhy;
    }
    return answer;
}
