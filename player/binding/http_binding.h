#pragma once
// The HTTP request library, TQSCom.so. Replies arrive as window messages whose lParam is the
// library's reply record; the handler releases it with delete_response. A missing module or
// export answers -1 (delete_response then does nothing).

#include "platform/core/window.h"
#include "player/binding/module_binding.h"

#include <cstdint>

namespace velmora::binding {

class HttpBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "TQSCom.dll";
    static constexpr int missing = -1;

    // "SendRequest": bound by name although the library exports no such function, so it
    // answers -1 unless a library adds it.
    int send_request(char const* url);
    // 1 when the request was started; the reply comes as notify_message to notify_window.
    int async_send_request(char const* url, platform::WindowHandle notify_window, unsigned notify_message,
        char const* tag1, std::int32_t number, char const* tag2, char const* tag3);
    // Sends the request and delivers nothing (statistics pings).
    int async_send_request_end(char const* url);
    // description: the library's request description record (four texts, two numbers, a text).
    int sync_send_request_step_one(
        char const* url, platform::WindowHandle notify_window, unsigned notify_message, void const* description);
    // handle: the handle field of a delivered reply record.
    void delete_response(void* handle);
};

} // namespace velmora::binding
