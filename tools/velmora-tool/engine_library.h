#pragma once
// TQSPlayer.so as the tool's commands use it: loaded from the program directory by file name
// and called through its exports, exactly as the player does.

#include "engine/exports.h"
#include "platform/core/module.h"

#include <expected>
#include <string>

namespace velmora::tool {

class EngineLibrary {
public:
    // Loads TQSPlayer.so beside velmora-tool; the error says why it could not be loaded.
    static std::expected<EngineLibrary, std::string> load();

    template<typename Function> Function* function(char const* name) const { return m_module.function<Function>(name); }
    int call(char const* name) const { return function<engine::exports::NoArgumentFunction>(name)(); }
    int call(char const* name, int argument) const
    {
        return function<engine::exports::IntArgumentFunction>(name)(argument);
    }

private:
    explicit EngineLibrary(platform::Module module)
        : m_module(std::move(module))
    { }
    platform::Module m_module;
};

// Initializes the engine on the window and starts the file or, for an address the engine
// streams ("http://", "mms://", ...), the stream. The engine's result code; for a stream, the
// outcome the engine posts once it is connected and buffered (the window's messages are
// dispatched while waiting).
int start_playback(EngineLibrary const&, std::uintptr_t window, std::string source, int volume);

// "-919 (success)", "-927 (the file cannot be opened ...)": a result code with its meaning.
std::string describe_result(int code);

} // namespace velmora::tool
