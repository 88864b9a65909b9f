#include "DelayRelay.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read from one side, with the moment they may go to the other.
struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// What one direction holds back: a reader thread fills it, a writer thread
// sends each chunk when its time has come.
struct Line {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Chunk> chunks;
    bool closed = false;
};

void noDelay(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

} // namespace

struct DelayRelay::Pair {
    int client = -1;
    int server = -1;
    // Which side spoke last, so that a request after an answer is counted.
    std::atomic<bool> serverSpokeLast{true};
    Line toServer, toClient;
    std::vector<std::thread> threads;
};

DelayRelay::DelayRelay(std::string targetHost, int targetPort) : m_host(std::move(targetHost)), m_targetPort(targetPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        throw std::runtime_error("relay: no socket");
    const int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0) {
        ::close(m_listen);
        throw std::runtime_error("relay: cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DelayRelay::~DelayRelay()
{
    m_stopping = true;
    // Shutting the sockets down wakes every thread blocked on them.
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (auto& p : m_pairs) {
        ::shutdown(p->client, SHUT_RDWR);
        ::shutdown(p->server, SHUT_RDWR);
        for (Line* line : {&p->toServer, &p->toClient}) {
            std::lock_guard l(line->mutex);
            line->closed = true;
            line->ready.notify_all();
        }
        for (auto& t : p->threads)
            t.join();
        ::close(p->client);
        ::close(p->server);
    }
}

void DelayRelay::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(std::uint16_t(m_targetPort));
        inet_pton(AF_INET, m_host.c_str(), &addr.sin_addr);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        noDelay(client);
        noDelay(server);
        auto pair = std::make_unique<Pair>();
        pair->client = client;
        pair->server = server;
        Pair& p = *pair;
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(client);
            ::close(server);
            return;
        }
        p.threads.emplace_back([this, &p] { pump(p, true); });
        p.threads.emplace_back([this, &p] { pump(p, false); });
        m_pairs.push_back(std::move(pair));
    }
}

void DelayRelay::pump(Pair& p, bool toServer)
{
    const int from = toServer ? p.client : p.server;
    const int to = toServer ? p.server : p.client;
    Line& line = toServer ? p.toServer : p.toClient;
    std::thread writer([&line, to] {
        std::unique_lock lock(line.mutex);
        for (;;) {
            line.ready.wait(lock, [&] { return line.closed || !line.chunks.empty(); });
            if (line.chunks.empty())
                return;
            const Clock::time_point due = line.chunks.front().due;
            if (Clock::now() < due) {
                line.ready.wait_until(lock, due);
                continue;
            }
            Chunk chunk = std::move(line.chunks.front());
            line.chunks.pop_front();
            lock.unlock();
            const bool ok = sendAll(to, chunk.bytes);
            lock.lock();
            if (!ok)
                return;
        }
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (toServer) {
            if (p.serverSpokeLast.exchange(false))
                ++m_roundTrips;
        } else {
            p.serverSpokeLast = true;
        }
        std::lock_guard lock(line.mutex);
        line.chunks.push_back({Clock::now() + std::chrono::microseconds(m_delayUs.load()), std::string(buffer, std::size_t(n))});
        line.ready.notify_all();
    }
    {
        std::lock_guard lock(line.mutex);
        line.closed = true;
        line.ready.notify_all();
    }
    writer.join();
    // The other side learns that this one is done, once all it sent is through.
    ::shutdown(to, SHUT_WR);
}
