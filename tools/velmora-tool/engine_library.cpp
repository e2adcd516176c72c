#include "tools/velmora-tool/engine_library.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/program_directory.h"
#include "engine/codes.h"
#include "engine/source_kind.h"
#include "platform/core/message_loop.h"

namespace velmora::tool {

std::expected<EngineLibrary, std::string> EngineLibrary::load()
{
    auto path = common::program_directory() / "TQSPlayer.so";
    auto module = platform::Module::load(path);
    if (!module)
        return std::unexpected(module.error());
    return EngineLibrary(std::move(*module));
}

namespace {

// The engine opens a stream on a thread of its own and posts the outcome; the window's other
// messages (buffering texts) are handled meanwhile. The first stream after Initialize.
int wait_for_stream(std::uintptr_t window)
{
    platform::Message message;
    while (platform::get_message(message)) {
        if (message.window == window && message.message == messages::EngineStreamOpened && message.lparam == 1)
            return static_cast<int>(static_cast<platform::LParam>(message.wparam));
        platform::dispatch_message(message);
    }
    platform::post_quit_message(static_cast<int>(message.wparam));
    return -920;
}

} // namespace

int start_playback(EngineLibrary const& engine, std::uintptr_t window, std::string source, int volume)
{
    // The player's volume scale; a two-second buffer is plenty for a headless player and keeps
    // its memory small.
    int initialized = engine.function<engine::exports::InitializeFunction>("Initialize")(window, 255, 2000, 0, 0);
    if (initialized != engine::Success)
        return initialized;
    if (engine::kind_from_url_text(source) != engine::SourceKind::None) {
        int accepted = engine.function<engine::exports::PlayUrlFunction>("PlayUrl")(source.data(), volume, 0, 0);
        return accepted == -919 ? wait_for_stream(window) : accepted;
    }
    // The engine takes a path as the player names it, in the active code page.
    auto const path = common::from_fs_path(source);
    return engine.function<engine::exports::PlayFunction>("Play")(path.c_str(), volume, 0, 0);
}

std::string describe_result(int code)
{
    std::string meaning;
    switch (code) {
    case engine::Success:
        meaning = "success";
        break;
    case engine::NothingToActOn:
        meaning = "nothing to act on";
        break;
    case engine::NoChannel:
        meaning = "no channel";
        break;
    case engine::NullArgument:
        meaning = "no argument or no source";
        break;
    case engine::NoWindow:
        meaning = "no window";
        break;
    case engine::UnsupportedKind:
        meaning = "unsupported file extension or address scheme";
        break;
    default:
        if (engine::EngineError error; engine::error_from_code(code, error))
            meaning = std::string(engine::describe(error));
        else
            meaning = "unknown code";
    }
    return std::to_string(code) + " (" + meaning + ")";
}

} // namespace velmora::tool
