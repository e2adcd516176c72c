#pragma once
// The C interface of TQSCom.so, the HTTP request library: HTTP GET requests whose replies
// are delivered to a window of the caller.
//
// Delivery: each asynchronous request runs on a worker thread of its own. When the reply has
// been read, the worker sends (synchronously, through the system layer) the notify message
// to the notify window with wParam = the body buffer's capacity and lParam = the address of
// the reply record, and waits until the window's thread has handled it. The record stays
// valid until the caller passes its handle to DeleteResponse, which it does at the end of
// its handler.
//
// The body: a buffer that starts with a capacity of 10 bytes and doubles whenever the body
// would reach its capacity, so wParam is 0 when no reply came at all, 10 for an empty body,
// and otherwise larger than the body. A body of 655,360 bytes or more (a capacity beyond
// 1,000,000) reads as absent. When the reply's headers name "charset=utf-8" (in any case) the
// body is converted to the active code page. Callers take a wParam of 10 or less as no reply.
//
// The requests: GET only, agent "Velmora Http", no redirects followed, no cookies, no cache,
// the system's proxy settings (never for loopback addresses). Time-outs are bounded, so an
// unreachable or stalled server still produces the notify message: 10 s to connect and 30 s
// for the whole request, overridable (in milliseconds) by the environment variables
// VELMORA_HTTP_CONNECT_TIMEOUT_MS and VELMORA_HTTP_TIMEOUT_MS. A transfer that fails part-way
// delivers an empty body, so a cut reply is never taken for a whole one.

#include <cstdint>

extern "C" {

// The body buffer of a reply: the library keeps a NUL after the last byte.
struct TqsBody {
    std::uint32_t capacity; // 0 when no body buffer was ever made
    char* start;
    char* end;
};

// The lParam of the notify message of AsyncSendRequest.
struct TqsReply {
    char* tag1; // copies of the caller's texts (null when none were given)
    char* tag2;
    char* tag3;
    TqsBody body;
    void* handle; // the value to pass to DeleteResponse
    std::int32_t number;
};

// What SyncSendRequestStepOne carries along with its request.
struct TqsRequestDescription {
    char const* text1;
    char const* text2;
    char const* text3;
    char const* text4;
    std::int32_t number1;
    std::int32_t number2;
    char const* text5;
};

// The lParam of the notify message of SyncSendRequestStepOne: copies of the description.
struct TqsExtendedReply {
    char* tag1;
    char* tag2;
    char* tag3;
    char* tag4;
    std::int32_t number1;
    std::int32_t number2;
    char* tag5;
    void* handle;
    TqsBody body;
};

// 1 when the request was started; 0 when the library could not start its HTTP engine.
using AsyncSendRequestFunction = int(char const* url, std::uintptr_t notify_window, unsigned notify_message,
    char const* tag1, std::int32_t number, char const* tag2, char const* tag3);
// Sends the request and delivers nothing (fire and forget): same arguments and result.
using AsyncSendRequestEndFunction = AsyncSendRequestFunction;
// On the calling thread: copies a reply of 10 bytes or more, with its NUL, into output.
// 1 when the request was made (whatever its outcome); 0 when an argument is null or the
// reply and its NUL do not fit in output_size bytes, in which case nothing is written.
using SyncSendRequestFunction = int(char const* url, char* output, std::uint32_t output_size);
// As AsyncSendRequest, with the extended reply record. 1 when started, 0 as above.
using SyncSendRequestStepOneFunction = int(
    char const* url, std::uintptr_t notify_window, unsigned notify_message, TqsRequestDescription const* description);
// Releases a delivered request and its reply. Unknown or already released handles are ignored.
using DeleteResponseFunction = void(void* handle);
}

namespace velmora::http {

// A body capacity beyond this reads as absent.
inline constexpr std::uint32_t largest_readable_capacity = 1'000'000;
// Capacities of 10 or less are no reply.
inline constexpr std::uintptr_t smallest_reply_capacity = 11;

// The body as text, or null when it is absent (none made, or too large).
inline char const* body_text(TqsBody const& body)
{
    if (body.capacity == 0 || body.capacity > largest_readable_capacity || body.start == nullptr)
        return nullptr;
    return body.start;
}

} // namespace velmora::http
