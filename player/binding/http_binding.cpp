/*
 * Binds the HTTP library's exports by name and answers -1 when the module or an export is absent.
 * The two asynchronous calls share one function type; the "End" variant fills the notification
 * target and tags with zeros and nulls. Replies are freed through delete_response.
 */
#include "player/binding/http_binding.h"

namespace velmora::binding {

namespace {

using SendRequestFunction = int(char const*);
using AsyncSendRequestFunction
    = int(char const*, platform::WindowHandle, unsigned, char const*, std::int32_t, char const*, char const*);
using SyncSendRequestStepOneFunction = int(char const*, platform::WindowHandle, unsigned, void const*);
using DeleteResponseFunction = void(void*);

} // namespace

int HttpBinding::send_request(char const* url)
{
    return call<SendRequestFunction>("SendRequest", missing, url);
}

int HttpBinding::async_send_request(char const* url, platform::WindowHandle notify_window, unsigned notify_message,
    char const* tag1, std::int32_t number, char const* tag2, char const* tag3)
{
    return call<AsyncSendRequestFunction>(
        "AsyncSendRequest", missing, url, notify_window, notify_message, tag1, number, tag2, tag3);
}

int HttpBinding::async_send_request_end(char const* url)
{
    // Uses AsyncSendRequest's signature with a zero window, zero message, zero number and null
    // tags.
    return call<AsyncSendRequestFunction>("AsyncSendRequestEnd", missing, url, 0, 0, nullptr, 0, nullptr, nullptr);
}

int HttpBinding::sync_send_request_step_one(
    char const* url, platform::WindowHandle notify_window, unsigned notify_message, void const* description)
{
    return call<SyncSendRequestStepOneFunction>(
        "SyncSendRequestStepOne", missing, url, notify_window, notify_message, description);
}

void HttpBinding::delete_response(void* handle)
{
    // The call_void result is dropped, so a missing export is silently skipped.
    call_void<DeleteResponseFunction>("DeleteResponse", handle);
}

} // namespace velmora::binding
