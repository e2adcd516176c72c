#pragma once
// The HTTP library as the lookup and search tests play it: requests are recorded, and the test
// delivers each reply as the library would, with a synchronous send of a reply record to the
// request's window, then checks that the record was released.

#include "http/tqscom.h"
#include "platform/core/window.h"
#include "player/service/retrieval_session.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace velmora::service::test {

class FakeTransport final : public ServiceTransport {
public:
    struct Sent {
        std::string url;
        platform::WindowHandle window { 0 };
        unsigned message { 0 };
        std::string tag1;
        bool step_one { false };
    };

    bool send(char const* url, platform::WindowHandle window, unsigned message, char const* tag1, std::int32_t,
        char const*, char const*) override
    {
        if (refuse)
            return false;
        sent.push_back({ url, window, message, tag1 ? tag1 : "", false });
        return true;
    }
    bool send_step_one(char const* url, platform::WindowHandle window, unsigned message,
        TqsRequestDescription const& description) override
    {
        if (refuse)
            return false;
        sent.push_back({ url, window, message, description.text1 ? description.text1 : "", true });
        return true;
    }
    void send_and_forget(char const* url) override { pings.emplace_back(url); }
    void release(void* handle) override { released.push_back(handle); }

    // Delivers the reply of the request sent n-th (0 first) with its tags; body null for none.
    // The capacity follows the library's rule: 10, doubled until the body fits with its NUL.
    void deliver(std::size_t n, char const* body, char const* path = nullptr)
    {
        Sent const& request = sent.at(n);
        auto& reply = m_replies.emplace_back();
        reply.text = body ? body : "";
        std::uint32_t capacity = body ? 10 : 0;
        while (body && reply.text.size() >= capacity)
            capacity *= 2;
        reply.tag1 = path ? path : request.tag1;
        TqsBody const text_body { capacity, body ? reply.text.data() : nullptr,
            body ? reply.text.data() + reply.text.size() : nullptr };
        void* const handle = &reply;
        if (request.step_one) {
            TqsExtendedReply record {};
            record.tag1 = reply.tag1.data();
            record.handle = handle;
            record.body = text_body;
            platform::send_message(
                request.window, request.message, capacity, reinterpret_cast<platform::LParam>(&record));
        } else {
            TqsReply record {};
            record.tag1 = reply.tag1.data();
            record.handle = handle;
            record.body = text_body;
            platform::send_message(
                request.window, request.message, capacity, reinterpret_cast<platform::LParam>(&record));
        }
        delivered.push_back(handle);
    }

    bool all_released() const
    {
        for (void* handle : delivered)
            if (std::find(released.begin(), released.end(), handle) == released.end())
                return false;
        return true;
    }

    std::vector<Sent> sent;
    std::vector<std::string> pings;
    std::vector<void*> delivered;
    std::vector<void*> released;
    bool refuse { false };

private:
    struct Reply {
        std::string text;
        std::string tag1;
    };
    std::deque<Reply> m_replies; // stable addresses: they are the handles
};

} // namespace velmora::service::test
