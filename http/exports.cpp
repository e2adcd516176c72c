// The five exports of TQSCom.so (http/tqscom.h describes their contract).

#include "http/library.h"
#include "http/transfer.h"

#include <cstring>

// Exported with C linkage and default visibility, so the loader finds each function under its
// plain name even when the rest of the library is built with hidden symbols.
#define TQSCOM_EXPORT extern "C" [[gnu::visibility("default")]]

using velmora::http::Library;
using velmora::http::Request;

namespace {

// 1 when the request was handed to a worker; 0 without a URL, an HTTP engine or a thread.
template<typename... Arguments> int start(Library::Delivery delivery, char const* url, Arguments const&... arguments)
{
    // Null when the HTTP engine failed to start. Asking for the instance also creates the library
    // state on the first call.
    Library* library = Library::instance();
    if (library == nullptr || url == nullptr)
        return 0;
    // The argument pack picks the Request constructor: the seven tag arguments or a single
    // TqsRequestDescription.
    return library->start(std::make_unique<Request>(url, arguments...), delivery) ? 1 : 0;
}

} // namespace

TQSCOM_EXPORT int AsyncSendRequest(char const* url, std::uintptr_t notify_window, unsigned notify_message,
    char const* tag1, std::int32_t number, char const* tag2, char const* tag3)
{
    return start(Library::Delivery::Deliver, url, notify_window, notify_message, tag1, number, tag2, tag3);
}

TQSCOM_EXPORT int AsyncSendRequestEnd(char const* url, std::uintptr_t notify_window, unsigned notify_message,
    char const* tag1, std::int32_t number, char const* tag2, char const* tag3)
{
    return start(Library::Delivery::None, url, notify_window, notify_message, tag1, number, tag2, tag3);
}

TQSCOM_EXPORT int SyncSendRequestStepOne(
    char const* url, std::uintptr_t notify_window, unsigned notify_message, TqsRequestDescription const* description)
{
    // A null description becomes one with null texts and zero numbers, so the extended record then
    // carries no tags.
    TqsRequestDescription const empty {};
    return start(Library::Delivery::Deliver, url, notify_window, notify_message, description ? *description : empty);
}

TQSCOM_EXPORT int SyncSendRequest(char const* url, char* output, std::uint32_t output_size)
{
    if (url == nullptr || output == nullptr || Library::instance() == nullptr)
        return 0;
    // Runs on the caller's thread with no cancel flag, so it blocks for up to the transfer's
    // time-outs.
    auto const transfer = velmora::http::perform_get(url, velmora::http::BodyHandling::Read);
    // Replies shorter than 10 bytes are not replies; the output stays as it was.
    char const* text = velmora::http::body_text(transfer.body.view());
    if (text == nullptr || transfer.body.capacity() < velmora::http::smallest_reply_capacity)
        return 1;
    std::size_t const size = transfer.body.bytes().size();
    // The NUL counts: a 20-byte reply needs an output_size of at least 21, or nothing is written
    // and 0 is returned.
    if (size + 1 > output_size)
        return 0;
    // Copying size + 1 bytes takes the NUL that BodyBuffer keeps after the last byte.
    std::memcpy(output, text, size + 1);
    return 1;
}

TQSCOM_EXPORT void DeleteResponse(void* handle)
{
    if (Library* library = Library::instance())
        library->release(handle);
}
