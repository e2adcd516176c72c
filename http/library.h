#pragma once
// The library-wide state of TQSCom.so: the HTTP engine, the registry of delivered requests
// waiting for DeleteResponse, and the worker threads. It is made on first use and destroyed
// when the library is unloaded. Unloading stops the transfers still running (they deliver
// nothing), gives requests without delivery (statistics pings) up to two seconds to reach
// their server, and waits for the workers.

#include "http/request.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace velmora::http {

class Library {
public:
    // Null when the HTTP engine cannot be started.
    static Library* instance();
    ~Library();
    Library(Library const&) = delete;
    Library& operator=(Library const&) = delete;

    enum class Delivery {
        Deliver, // read the reply and send the notify message
        None, // send the request only
    };
    // Runs the request on a worker thread of its own; false when no thread can be started.
    bool start(std::unique_ptr<Request>, Delivery);
    // Destroys a delivered request; unknown handles are ignored.
    void release(void* handle);

private:
    Library() = default;
    void run(Request&, Delivery);
    void reap_finished_workers();

    struct Worker {
        std::thread thread;
        std::atomic<bool> finished { false };
    };

    std::mutex m_mutex;
    std::unordered_map<void*, std::unique_ptr<Request>> m_registry;
    std::list<Worker> m_workers;
    std::atomic<bool> m_stopping { false }; // cancels transfers that deliver
    std::atomic<bool> m_abandoning { false }; // cancels the others too
};

} // namespace velmora::http
