// velmora-tool get URL: one GET through TQSCom.so, delivered to a window as the player
// receives its replies; prints the body capacity (the delivery's wParam) and the body.

#include "common/messages.h"
#include "common/program_directory.h"
#include "http/tqscom.h"
#include "platform/core/message_loop.h"
#include "platform/core/module.h"
#include "platform/core/window.h"
#include "tools/velmora-tool/command.h"

#include <cstdio>
#include <optional>
#include <string>

namespace velmora::tool {
namespace {

constexpr char get_usage[] = "get URL";
// The window procedure answers only this message number, so other messages sent to the window are
// ignored.
constexpr unsigned reply_message = messages::User;

int run_get(std::span<char const* const> arguments)
{
    if (arguments.size() != 1)
        return usage_error(get_usage);
    auto module = platform::Module::load(common::program_directory() / "TQSCom.so");
    if (!module) {
        std::fprintf(stderr, "velmora-tool: %s\n", module.error().c_str());
        return 1;
    }
    // Both exports are checked before a window is created, so a library without them fails early.
    auto async = module->function<AsyncSendRequestFunction>("AsyncSendRequest");
    auto release = module->function<DeleteResponseFunction>("DeleteResponse");
    if (async == nullptr || release == nullptr) {
        std::fprintf(stderr, "velmora-tool: TQSCom.so lacks its exports\n");
        return 1;
    }

    // The window callback writes these three through its by-reference captures, and they are read
    // after the loop ends.
    bool delivered = false;
    std::uintptr_t capacity = 0;
    std::optional<std::string> body;
    platform::WindowHandle window = platform::create_window({ "VelmoraGetWindow", {}, 0,
        [&](platform::WindowHandle self, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            // An lparam of 0 carries no reply, so the message is ignored and the loop keeps
            // waiting.
            if (message != reply_message || lparam == 0)
                return platform::LResult { 0 };
            // lparam carries a pointer to the reply. The body is copied into a std::string before
            // the handle is released, so nothing of the reply is used after that.
            auto const& reply = *reinterpret_cast<TqsReply const*>(lparam);
            capacity = wparam;
            if (char const* text = http::body_text(reply.body))
                body = std::string(text);
            release(reply.handle);
            delivered = true;
            platform::post_message(self, messages::Null); // wakes the loop below
            return platform::LResult { 0 };
        } });
    // A result other than 1 means the request never started, so no reply is waited for.
    if (async(arguments[0], window, reply_message, arguments[0], 0, nullptr, nullptr) != 1) {
        std::fprintf(stderr, "velmora-tool: the HTTP library could not start the request\n");
        return 1;
    }
    platform::Message message;
    // The loop also ends when get_message returns false; the body is then unset, and the command
    // prints "(no body)" and exits with 1.
    while (!delivered && platform::get_message(message))
        platform::dispatch_message(message);
    platform::destroy_window(window);

    // The capacity is printed even without a body; it stays 0 if nothing was delivered.
    std::printf("capacity %zu\n", static_cast<std::size_t>(capacity));
    if (!body) {
        std::printf("(no body)\n");
        return 1;
    }
    std::fwrite(body->data(), 1, body->size(), stdout);
    // A newline is added only when the body lacks a final one, so the output always ends a line;
    // an empty body prints nothing.
    if (!body->empty() && body->back() != '\n')
        std::printf("\n");
    return 0;
}

} // namespace

VELMORA_TOOL_COMMAND(get, get_usage, "one GET through TQSCom.so: prints the body capacity and the body", run_get);

} // namespace velmora::tool
