#pragma once
// One request of the library: the caller's URL, notify window and tags, and the reply record
// that is delivered. The record's texts and body point into the request, so a request never
// moves once made.

#include "http/body_buffer.h"
#include "http/tqscom.h"
#include "platform/core/window.h"

#include <array>
#include <optional>
#include <string>

namespace velmora::http {

class Request {
public:
    // AsyncSendRequest and AsyncSendRequestEnd.
    Request(char const* url, platform::WindowHandle, unsigned message, char const* tag1, std::int32_t number,
        char const* tag2, char const* tag3);
    // SyncSendRequestStepOne.
    Request(char const* url, platform::WindowHandle, unsigned message, TqsRequestDescription const&);
    ~Request() = default;
    Request(Request const&) = delete;
    Request& operator=(Request const&) = delete;

    std::string const& url() const { return m_url; }
    platform::WindowHandle notify_window() const { return m_window; }
    unsigned notify_message() const { return m_message; }

    // Takes the transfer's body and fills in the record; the value is the delivery's lParam.
    platform::LParam complete(BodyBuffer body);
    std::uint32_t body_capacity() const { return m_body.capacity(); }

private:
    char* text(std::size_t index);

    std::string m_url;
    platform::WindowHandle m_window;
    unsigned m_message;
    std::array<std::optional<std::string>, 5> m_texts;
    std::array<std::int32_t, 2> m_numbers {};
    bool m_extended;
    BodyBuffer m_body;
    TqsReply m_reply {};
    TqsExtendedReply m_extended_reply {};
};

} // namespace velmora::http
