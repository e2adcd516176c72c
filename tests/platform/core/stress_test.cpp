// Several threads post and send to one another's windows for a few seconds; every post must
// arrive once and in order per sender, every send must get its own answer, and nothing may
// hang. Sends nest across threads (main -> worker -> main).

#include "owner_thread.h"
#include "platform/core/message_loop.h"
#include "recording_window.h"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace velmora::platform::test {
namespace {

using namespace messages;

constexpr unsigned Posted = User + 1; // wParam: sender, lParam: sequence number
constexpr unsigned Echo = User + 2; // answer: wParam * 2 + 1
constexpr unsigned Relay = User + 3; // worker: ask the main window to Echo wParam; main: ask a worker
constexpr unsigned SenderDone = User + 4;

constexpr int sender_count = 4;
constexpr int worker_count = 2;
constexpr auto run_time = std::chrono::seconds(2);

TEST(Stress, SendsAndPostsFromSeveralThreadsLoseNothingAndNeverHang)
{
    std::array<LParam, sender_count> next_sequence {};
    std::array<long, sender_count> posts_received {};
    int senders_done = 0;
    bool order_kept = true;
    std::vector<WindowHandle> workers;

    RecordingWindow::Answer const main_answer
        = [&](WindowHandle self, unsigned message, WParam wparam, LParam lparam) -> LResult {
        switch (message) {
        case Posted:
            order_kept = order_kept && lparam == next_sequence[wparam];
            next_sequence[wparam] = lparam + 1;
            ++posts_received[wparam];
            return 0;
        case Echo:
            return static_cast<LResult>(wparam) * 2 + 1;
        case Relay: // nests: the worker sends back to us while we wait
            return send_message(workers[wparam % worker_count], Relay, wparam);
        case SenderDone:
            if (++senders_done == sender_count)
                post_message(self, Quit);
            return 0;
        }
        return 0;
    };
    // The main window records nothing: its answer counts on its own.
    auto const main_window = create_window(WindowSpec { "Main", "", 0, main_answer });

    std::vector<std::unique_ptr<OwnerThread>> worker_threads;
    for (int worker = 0; worker < worker_count; ++worker) {
        worker_threads.push_back(std::make_unique<OwnerThread>(
            [main_window](WindowHandle, unsigned message, WParam wparam, LParam) -> LResult {
                if (message == Echo)
                    return static_cast<LResult>(wparam) * 2 + 1;
                if (message == Relay)
                    return send_message(main_window, Echo, wparam);
                return 0;
            }));
        workers.push_back(worker_threads.back()->window());
    }

    std::array<long, sender_count> posts_sent {};
    std::atomic<long> wrong_answers { 0 };
    std::vector<std::thread> senders;
    for (int sender = 0; sender < sender_count; ++sender) {
        senders.emplace_back([&, sender] {
            auto const end = std::chrono::steady_clock::now() + run_time;
            LParam sequence = 0;
            for (WParam round = 0; std::chrono::steady_clock::now() < end; ++round) {
                for (int post = 0; post < 4; ++post)
                    post_message(main_window, Posted, sender, sequence++);
                auto const expected = static_cast<LResult>(round) * 2 + 1;
                WindowHandle const worker = workers[round % worker_count];
                if (send_message(main_window, Echo, round) != expected)
                    ++wrong_answers;
                if (send_message(worker, Echo, round) != expected)
                    ++wrong_answers;
                if (send_message(worker, Relay, round) != expected) // worker -> main
                    ++wrong_answers;
                if (send_message(main_window, Relay, round) != expected) // main -> worker -> main
                    ++wrong_answers;
            }
            posts_sent[sender] = sequence;
            post_message(main_window, SenderDone);
        });
    }

    run_message_loop();
    for (auto& sender : senders)
        sender.join();
    worker_threads.clear();
    destroy_window(main_window);

    EXPECT_EQ(wrong_answers, 0);
    EXPECT_TRUE(order_kept);
    for (int sender = 0; sender < sender_count; ++sender) {
        EXPECT_GT(posts_sent[sender], 0);
        EXPECT_EQ(posts_received[sender], posts_sent[sender]) << "sender " << sender;
    }
}

} // namespace
} // namespace velmora::platform::test
