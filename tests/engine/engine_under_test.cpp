/*
 * Wraps the engine's shared library for the engine tests: the constructor loads it, creates a
 * window whose handler records the end-of-play, stream-text and stream-opened messages the engine
 * posts, and initialises the engine on that window. Each wrapper looks an export up by name and
 * forwards its arguments. Posted messages reach m_posted only while pump_for or pump_until
 * dispatches the message queue, so tests pump before reading posted(), count() or
 * stream_outcomes(). The destructor calls Release before destroying the window the engine posts
 * to.
 */
#include "tests/engine/engine_under_test.h"

#include "common/messages.h"
#include "platform/core/message_loop.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace velmora::engine::test {

EngineUnderTest::EngineUnderTest(int buffer_ms)
{
    auto loaded = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "TQSPlayer.so");
    if (!loaded) {
        // A failed load is a non-fatal test failure; returning here leaves m_window at 0 and skips
        // initialisation.
        ADD_FAILURE() << loaded.error();
        return;
    }
    m_module = std::move(*loaded);
    m_window = platform::create_window({ .class_name = "EngineTestWindow",
        .caption = "engine test",
        .handler = [this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                       platform::LParam lparam) -> platform::LResult {
            if (message == messages::EngineEndOfPlay || message == messages::EngineStreamText
                || message == messages::EngineStreamOpened) {
                Posted posted { message, wparam, lparam, {} };
                // The text is copied during the handler because lparam is only a pointer into the
                // engine's memory.
                if (message == messages::EngineStreamText && lparam != 0)
                    posted.text = reinterpret_cast<char const*>(lparam);
                m_posted.push_back(posted);
            }
            return 0;
        } });
    // -919 is the engine's success code, as in the tests that use this class.
    EXPECT_EQ(initialize(m_window, buffer_ms), -919);
}

EngineUnderTest::~EngineUnderTest()
{
    // Release runs only if the module yields that export, so a module that never loaded is
    // skipped; it runs before the window goes.
    if (auto* release = m_module.function<exports::ReleaseFunction>("Release"))
        release();
    platform::destroy_window(m_window);
}

int EngineUnderTest::call(char const* name) const
{
    return m_module.function<exports::NoArgumentFunction>(name)();
}

int EngineUnderTest::call(char const* name, int argument) const
{
    return m_module.function<exports::IntArgumentFunction>(name)(argument);
}

int EngineUnderTest::initialize(platform::WindowHandle window, int buffer_ms) const
{
    return m_module.function<exports::InitializeFunction>("Initialize")(window, 255, buffer_ms, 0x30002, 0);
}

int EngineUnderTest::play(std::string const& path, int volume, int pan) const
{
    return m_module.function<exports::PlayFunction>("Play")(path.c_str(), volume, pan, 0);
}

int EngineUnderTest::play_url(std::string& url) const
{
    // PlayUrl takes a mutable character pointer, hence the non-const string and data().
    return m_module.function<exports::PlayUrlFunction>("PlayUrl")(url.data(), 255, 0, 0);
}

int EngineUnderTest::open_stream(std::string& url, std::chrono::milliseconds limit)
{
    // Outcomes are counted beforehand so that an outcome left over from an earlier PlayUrl is not
    // taken for this one.
    auto const outcomes_before = stream_outcomes().size();
    int const started = play_url(url);
    if (started != -919)
        return started;
    if (!pump_until([&] { return stream_outcomes().size() > outcomes_before; }, limit))
        return 0;
    return stream_outcomes().back().first;
}

std::vector<std::pair<int, std::uint64_t>> EngineUnderTest::stream_outcomes() const
{
    std::vector<std::pair<int, std::uint64_t>> outcomes;
    for (auto const& posted : m_posted)
        if (posted.message == messages::EngineStreamOpened)
            outcomes.emplace_back(static_cast<int>(static_cast<platform::LParam>(posted.wparam)),
                static_cast<std::uint64_t>(posted.lparam));
    return outcomes;
}

int EngineUnderTest::raw(std::string const& source, std::string const& output) const
{
    return m_module.function<exports::GetRawFunction>("GetRaw")(source.c_str(), output.c_str());
}

int EngineUnderTest::spectrum(float* magnitudes) const
{
    return m_module.function<exports::GetSpectrumData1024Function>("GetSpectrumData1024")(magnitudes);
}

int EngineUnderTest::set_equalizer(std::vector<int> sliders, int preamp) const
{
    return m_module.function<exports::SetEQualizerValueFunction>("SetEQualizerValue")(sliders.data(), preamp);
}

void EngineUnderTest::pump_for(std::chrono::milliseconds duration)
{
    // The condition never holds, so this dispatches until the duration passes, and at least once
    // for a zero duration.
    pump_until([] { return false; }, duration);
}

bool EngineUnderTest::pump_until(std::function<bool()> const& condition, std::chrono::milliseconds limit)
{
    auto give_up = std::chrono::steady_clock::now() + limit;
    while (true) {
        platform::Message message;
        // The queue is drained before the condition is tested, so conditions on posted messages
        // see everything that arrived.
        while (platform::peek_message(message))
            platform::dispatch_message(message);
        if (condition())
            return true;
        // The deadline is checked only after the condition, so a condition that holds at the last
        // moment still returns true.
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::size_t EngineUnderTest::count(unsigned message) const
{
    return static_cast<std::size_t>(std::ranges::count(m_posted, message, &Posted::message));
}

} // namespace velmora::engine::test
