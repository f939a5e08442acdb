#pragma once
// The framings a hostile or broken peer answers in, written on a blocking socket as the reader
// takes them, so that a gigabyte is sent without being held: with its length; in chunks of
// 1 MiB, of 64 MiB, or in one chunk of 1 GiB; a byte every 50 ms without end (and without a
// length); nothing at all.
// Each ends when the reader goes away. Header-only (POSIX sockets, no Qt), for the tests' own
// servers and for the fake model server program alike.

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zavovoz::testing {

enum class PeerFraming { length, chunks1MiB, chunks64MiB, oneChunk, trickle, silence };

inline constexpr std::array<PeerFraming, 6> allPeerFramings { PeerFraming::length, PeerFraming::chunks1MiB,
    PeerFraming::chunks64MiB, PeerFraming::oneChunk, PeerFraming::trickle, PeerFraming::silence };

inline const char* peerFramingName(PeerFraming framing)
{
    switch (framing) {
    case PeerFraming::length:
        return "length";
    case PeerFraming::chunks1MiB:
        return "chunks1MiB";
    case PeerFraming::chunks64MiB:
        return "chunks64MiB";
    case PeerFraming::oneChunk:
        return "oneChunk";
    case PeerFraming::trickle:
        return "trickle";
    case PeerFraming::silence:
        return "silence";
    }
    return "";
}

inline std::optional<PeerFraming> peerFramingNamed(std::string_view name)
{
    for (PeerFraming framing : allPeerFramings) {
        if (name == peerFramingName(framing))
            return framing;
    }
    return std::nullopt;
}

namespace peerframings {

// False once the reader has gone away.
inline bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

inline bool sendText(int fd, std::string_view text) { return sendAll(fd, text.data(), text.size()); }

// `count` bytes of spaces (valid inside any JSON answer), a mebibyte at a time.
inline bool sendSpaces(int fd, std::int64_t count)
{
    static const std::string block(size_t(1) << 20, ' ');
    while (count > 0) {
        const size_t size = size_t(std::min<std::int64_t>(count, std::int64_t(block.size())));
        if (!sendAll(fd, block.data(), size))
            return false;
        count -= std::int64_t(size);
    }
    return true;
}

// Waits until the reader closes its end (or `stop` is set).
inline void waitForClose(int fd, const std::atomic<bool>* stop)
{
    char byte = 0;
    for (;;) {
        if (stop && stop->load())
            return;
        pollfd item { fd, POLLIN, 0 };
        if (::poll(&item, 1, 50) < 0)
            return;
        if (item.revents != 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0)
            return;
    }
}

inline std::string hex(std::int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace peerframings

inline constexpr std::int64_t peerAnswerBytes = std::int64_t(1) << 30;

// The answer of `framing`, status 200, on the blocking socket `fd`.
inline void sendPeerFraming(int fd, PeerFraming framing, const std::atomic<bool>* stop = nullptr)
{
    using namespace peerframings;
    const std::string_view head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    const auto chunked = [&](std::int64_t chunk) {
        if (!sendText(fd, std::string(head) + "Transfer-Encoding: chunked\r\n\r\n"))
            return;
        for (std::int64_t sent = 0; sent < peerAnswerBytes; sent += chunk) {
            if (stop && stop->load())
                return;
            if (!sendText(fd, hex(chunk) + "\r\n") || !sendSpaces(fd, chunk) || !sendText(fd, "\r\n"))
                return;
        }
        sendText(fd, "0\r\n\r\n");
    };
    switch (framing) {
    case PeerFraming::length:
        if (sendText(fd, std::string(head) + "Content-Length: " + std::to_string(peerAnswerBytes) + "\r\n\r\n"))
            sendSpaces(fd, peerAnswerBytes);
        return;
    case PeerFraming::chunks1MiB:
        chunked(std::int64_t(1) << 20);
        return;
    case PeerFraming::chunks64MiB:
        chunked(std::int64_t(64) << 20);
        return;
    case PeerFraming::oneChunk:
        chunked(peerAnswerBytes);
        return;
    case PeerFraming::trickle:
        // With no length: the answer ends when the connection does.
        if (!sendText(fd, std::string(head) + "\r\n"))
            return;
        while (!(stop && stop->load()) && sendText(fd, " "))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    case PeerFraming::silence:
        waitForClose(fd, stop);
        return;
    }
}

// A server on 127.0.0.1 that reads each request's head and body and answers it in one framing,
// each connection on a thread of its own. Stops (and joins its threads) when destroyed.
class PeerFramingServer {
public:
    explicit PeerFramingServer(PeerFraming framing)
        : m_framing(framing)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~PeerFramingServer()
    {
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        ::close(m_listener);
        std::lock_guard lock(m_mutex);
        for (std::thread& connection : m_connections)
            connection.join();
    }
    PeerFramingServer(const PeerFramingServer&) = delete;
    PeerFramingServer& operator=(const PeerFramingServer&) = delete;

    std::uint16_t port() const { return m_port; }
    std::string url(std::string_view path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }
    int requests() const { return m_requests.load(); }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd item { m_listener, POLLIN, 0 };
            if (::poll(&item, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, fd] {
                if (readRequest(fd)) {
                    ++m_requests;
                    sendPeerFraming(fd, m_framing, &m_stop);
                }
                ::close(fd);
            });
        }
    }
    // The head and as much body as it announces.
    bool readRequest(int fd)
    {
        std::string received;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        for (;;) {
            if (m_stop)
                return false;
            pollfd item { fd, POLLIN, 0 };
            if (::poll(&item, 1, 50) < 0)
                return false;
            if (item.revents == 0)
                continue;
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            received.append(buffer, size_t(count));
            if (headEnd == std::string::npos)
                headEnd = received.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                continue;
            std::string lower = received.substr(0, headEnd);
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            size_t bodyLength = 0;
            if (const size_t at = lower.find("content-length:"); at != std::string::npos)
                bodyLength = size_t(std::stoll(lower.substr(at + 15)));
            if (received.size() >= headEnd + 4 + bodyLength)
                return true;
        }
    }

    PeerFraming m_framing;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_requests = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};

} // namespace zavovoz::testing
