// Prints the message bus's throughput:
//  - posts/s: 4 threads post with wake while this thread runs processing
//    passes until every message has been delivered;
//  - sends/s: synchronous sends of one id with 10 subscribers.
// Usage: bench_bus [messages per poster thread] [sends]
#include "bus/MessageService.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the seconds elapsed since start on the monotonic steady clock, as a double so short runs
// keep their fraction.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Handler shared by both benchmarks: count is the number of deliveries, and sum adds each
// message's param so the posts check can compare it against the number posted.
struct Counter
{
    long long count = 0;
    long long sum = 0;
    int on(MessagePtr m)
    {
        ++count;
        sum += m->param;
        return 1;
    }
};

double postsPerSecond(int threads, int perThread)
{
    MessageService bus;
    std::atomic<long long> wakes{0};
    bus.setWakeFunction([&](QObject*) { wakes.fetch_add(1, std::memory_order_relaxed); });
    Counter counter;
    bus.subscribe(&counter, 9000, &Counter::on);

    // For the defaults in main, 4 threads x 500000 gives 2,000,000 messages that must all arrive
    // before the loop below ends.
    const long long total = static_cast<long long>(threads) * perThread;
    const auto start = Clock::now();
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&bus, perThread] {
            for (int i = 0; i < perThread; ++i)
                bus.postMessage(std::make_shared<MessageData>(9000, 1), true);
        });
    long long passes = 0;
    // Processing starts while the posters are still running, so the timed span covers posting and
    // delivery together; a message that never arrives keeps this loop spinning.
    while (counter.count < total) {
        bus.processMessages();
        ++passes;
    }
    const double seconds = secondsSince(start);
    // Joined only after the clock is read, so thread teardown is not timed.
    for (auto& p : posters)
        p.join();

    std::printf("posts: %d threads x %d messages, %lld passes, %lld wakes, %.3f s\n", threads, perThread, passes,
                wakes.load(), seconds);
    if (counter.sum != total)
        std::printf("error: delivered %lld of %lld\n", counter.sum, total);
    return total / seconds;
}

double sendsPerSecond(int subscribers, int sends)
{
    MessageService bus;
    // Sized once before subscribing: the bus holds each Counter's address, so the vector must not
    // grow afterwards.
    std::vector<Counter> counters(subscribers);
    for (auto& c : counters)
        bus.subscribe(&c, 9001, &Counter::on);
    const auto message = std::make_shared<MessageData>(9001, 1);

    const auto start = Clock::now();
    for (int i = 0; i < sends; ++i)
        bus.sendMessage(message);
    const double seconds = secondsSince(start);

    long long calls = 0;
    for (const auto& c : counters)
        calls += c.count;
    std::printf("sends: %d sends to %d subscribers, %lld handler calls, %.3f s\n", sends, subscribers, calls,
                seconds);
    // Each send reaches every subscriber, so handler calls equal sends x subscribers, which main
    // prints as sent * 10.
    return sends / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // std::atoi yields 0 for a non-numeric argument; a count of 0 leaves nothing to post or send.
    const int perThread = argc > 1 ? std::atoi(argv[1]) : 500000;
    const int sends = argc > 2 ? std::atoi(argv[2]) : 2000000;

    const double posts = postsPerSecond(4, perThread);
    const double sent = sendsPerSecond(10, sends);
    std::printf("posts/s (4 threads -> 1 processing loop): %.0f\n", posts);
    std::printf("sends/s (10 subscribers): %.0f\n", sent);
    std::printf("handler calls/s in sends: %.0f\n", sent * 10);
    return 0;
}
