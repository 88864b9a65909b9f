#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on a loopback port in front of a server, as a distant network
// stands between a workstation and its database: everything passes through
// unchanged, each direction held back by a set delay. Data is queued with the
// time it arrived, so a delay adds latency without limiting throughput. It
// also counts the round trips it sees: every time a client speaks again after
// the server has answered, it has waited one delay each way.
class DelayRelay {
public:
    // Forwards to targetHost:targetPort (an IPv4 address); listens on a free
    // loopback port of its own. Throws std::runtime_error when it cannot.
    DelayRelay(std::string targetHost, int targetPort);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    int port() const { return m_port; }
    // The delay of each direction, for data that arrives from now on.
    void setOneWayDelay(std::chrono::microseconds delay) { m_delayUs = delay.count(); }
    // Requests that followed an answer, over all connections so far.
    std::int64_t roundTrips() const { return m_roundTrips; }

private:
    struct Pair;
    void acceptLoop();
    void pump(Pair& pair, bool toServer);

    std::string m_host;
    int m_targetPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<std::int64_t> m_delayUs{0};
    std::atomic<std::int64_t> m_roundTrips{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Pair>> m_pairs;
};
