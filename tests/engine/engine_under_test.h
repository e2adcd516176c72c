#pragma once
// TQSPlayer.so loaded from the program directory as the player loads it, initialised on a
// window of the system layer that records what the engine posts to it (copying stream texts at
// once, as the player must).

#include "engine/exports.h"
#include "platform/core/module.h"
#include "platform/core/window.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmora::engine::test {

struct Posted {
    unsigned message { 0 };
    platform::WParam wparam { 0 };
    platform::LParam lparam { 0 };
    std::string text; // the stream text, for the stream-text message
};

class EngineUnderTest {
public:
    explicit EngineUnderTest(int buffer_ms = 500);
    ~EngineUnderTest();

    void* symbol(char const* name) const { return m_module.symbol(name); }
    int call(char const* name) const; // an export without arguments
    int call(char const* name, int argument) const;
    int initialize(platform::WindowHandle window, int buffer_ms = 500) const;
    int play(std::string const& path, int volume = 255, int pan = 0) const;
    // PlayUrl's immediate result: -919 when the stream is being opened.
    int play_url(std::string& url) const;
    // PlayUrl, then the outcome the engine posts for it (or PlayUrl's own failure); 0 when no
    // outcome came within the limit.
    int open_stream(std::string& url, std::chrono::milliseconds limit = std::chrono::seconds(15));
    // The outcomes posted for PlayUrl calls: (code, number) in order.
    std::vector<std::pair<int, std::uint64_t>> stream_outcomes() const;
    int raw(std::string const& source, std::string const& output) const;
    int spectrum(float* magnitudes) const;
    int set_equalizer(std::vector<int> sliders, int preamp) const;

    platform::WindowHandle window() const { return m_window; }
    // Dispatches posted messages for the given time.
    void pump_for(std::chrono::milliseconds);
    // Dispatches until the condition holds or the limit passes; the condition's last value.
    bool pump_until(std::function<bool()> const&, std::chrono::milliseconds limit);
    std::vector<Posted> const& posted() const { return m_posted; }
    std::size_t count(unsigned message) const;

private:
    platform::Module m_module;
    platform::WindowHandle m_window { 0 };
    std::vector<Posted> m_posted;
};

} // namespace velmora::engine::test
