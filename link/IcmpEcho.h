#pragma once
// One ICMP echo to an IPv4 address: "is the device there?". Tries, in order, a datagram ICMP
// socket (allowed to ordinary users where net.ipv4.ping_group_range admits them), a raw socket
// (root or CAP_NET_RAW), and the system's ping program, whose output is searched for "ttl=".
// Where none of them can send an echo (a minimal system or a container: the kernel's default
// ping_group_range, no capability, no working ping program) the answer says so, with why.

#include <string>

class CIcmpEcho {
public:
    enum class Method { None, Datagram, Raw, Program };
    enum class Answer {
        Reply,       // an echo reply arrived within the time-out
        NoReply,     // an echo was sent (or the address is not IPv4) and nothing came back
        CannotPing,  // no way to send an echo from this process
    };

    // Method reports what was used; why, for CannotPing, what each way answered.
    static Answer Ping(const std::string &address, int timeoutMs, Method *used = nullptr, std::string *why = nullptr);

    // True when a ping program's output reports a reply ("ttl=" in any case, as in "TTL=64").
    static bool OutputHasReply(const std::string &output);
    // What a ping program that has ended by itself says with its output (run with LC_ALL=C): a
    // reply, no reply (its "PING" heading shows that it sent the echo), or, without either, that
    // it could not send one ("ping: socket: Operation not permitted").
    static Answer ProgramAnswer(const std::string &output);
};
