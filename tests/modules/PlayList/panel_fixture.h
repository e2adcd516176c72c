#pragma once
// A stand-in for the player around the play-list panel: a main window that records the
// commands and messages the panel sends it, the panel host block, and a message pump.

#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"

#include <functional>
#include <vector>

namespace velmora::playlist::test {

struct Received {
    unsigned message;
    platform::WParam wparam;
    friend bool operator==(Received, Received) = default;
};

class FakeMainWindow {
public:
    FakeMainWindow()
    {
        m_window = platform::create_window({ "Velmora", "Player", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                platform::LParam lparam) -> platform::LResult {
                if (message == messages::Command || message == messages::PanelExitComplete)
                    m_received.push_back({ message, wparam });
                if (message == messages::Command && m_on_command)
                    m_on_command(static_cast<unsigned>(wparam & 0xFFFF));
                if (message == messages::PanelOpenLyricSearch && lparam)
                    m_lyric_searches.push_back(*reinterpret_cast<binding::SongRecord const*>(lparam));
                return 0;
            } });
    }
    ~FakeMainWindow() { platform::destroy_window(m_window); }
    FakeMainWindow(FakeMainWindow const&) = delete;
    FakeMainWindow& operator=(FakeMainWindow const&) = delete;

    platform::WindowHandle handle() const { return m_window; }
    std::vector<Received> const& received() const { return m_received; }
    // The songs the panel asked the lyric search window for.
    std::vector<binding::SongRecord> const& lyric_searches() const { return m_lyric_searches; }
    void forget() { m_received.clear(); }
    // Runs for each command, as the player's controller would (asking the panel back).
    void on_command(std::function<void(unsigned)> reaction) { m_on_command = std::move(reaction); }

private:
    platform::WindowHandle m_window { 0 };
    std::vector<Received> m_received;
    std::vector<binding::SongRecord> m_lyric_searches;
    std::function<void(unsigned)> m_on_command;
};

inline Received command(unsigned number)
{
    return { messages::Command, number };
}

// Dispatches what is posted and due until the condition holds; waits for other threads' posts.
inline void pump_until(std::function<bool()> const& done)
{
    platform::Message message;
    while (!done() && platform::get_message(message))
        platform::dispatch_message(message);
}

// Dispatches what is already waiting.
inline void pump_waiting()
{
    platform::Message message;
    while (platform::peek_message(message))
        platform::dispatch_message(message);
}

} // namespace velmora::playlist::test
