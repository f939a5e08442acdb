// A listener planted at a local socket path by some other process, for the single-instance
// tests: it accepts every connection and counts the bytes it is sent.
//   PlantedInstanceSocket PATH [UID]
// With UID (the test runs as root) it binds the path, then becomes that user before it
// listens, so its peer credentials are that user's. Writes "listening" once it listens; when
// its standard input closes it takes what is still pending, writes "received N" and exits.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

long long received = 0;

// Reads what the connection has; false once it is over.
bool readFrom(int client)
{
    char buffer[4096];
    const ssize_t count = ::read(client, buffer, sizeof buffer);
    if (count > 0) {
        received += count;
        return true;
    }
    return count < 0 && (errno == EAGAIN || errno == EINTR);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: PlantedInstanceSocket PATH [UID]\n");
        return 2;
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("bind");
        return 1;
    }
    if (argc > 2) {
        const auto id = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        if (::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0) {
            std::perror("setresuid");
            return 1;
        }
    }
    if (::listen(server, 16) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);

    std::vector<int> clients;
    bool inputOpen = true;
    while (inputOpen) {
        std::vector<pollfd> watched { { server, POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        for (const int client : clients)
            watched.push_back({ client, POLLIN, 0 });
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            return 1;
        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0)
                clients.push_back(client);
        }
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char ignored[64];
            inputOpen = ::read(STDIN_FILENO, ignored, sizeof ignored) > 0;
        }
        std::vector<int> open;
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP)) || readFrom(watched[i].fd))
                open.push_back(watched[i].fd);
            else
                ::close(watched[i].fd);
        }
        clients = open;
    }
    // Whatever reached the socket before the test asked is counted too.
    ::fcntl(server, F_SETFL, O_NONBLOCK);
    for (int client; (client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
        clients.push_back(client);
    for (const int client : clients) {
        char buffer[4096];
        for (ssize_t count; (count = ::read(client, buffer, sizeof buffer)) > 0;)
            received += count;
        ::close(client);
    }
    std::printf("received %lld\n", received);
    std::fflush(stdout);
    return 0;
}
