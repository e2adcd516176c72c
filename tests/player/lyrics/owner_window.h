/*
 * Creates a system window whose handler turns each LyricLineChanged message into a LineChange
 * appended to `changes`. A test can pass handle() to the code under test as the owner and then
 * read what it was told, in order. The window lives exactly as long as the object.
 */
#pragma once
// A real window of the system layer that records the line changes it is told of.

#include "common/messages.h"
#include "platform/core/window.h"
#include "player/lyrics/lyric_line.h"

#include <string>
#include <vector>

namespace velmora::lyrics::testing {

struct LineChange {
    int index;
    std::string text;
    std::int32_t time;
    std::optional<std::string> next_text;
    std::int32_t next_time;
};

class OwnerWindow {
public:
    OwnerWindow()
    {
        m_handle = platform::create_window({
            .class_name = "LyricOwnerTest",
            .caption = "",
            .handler =
                [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
                    if (message == messages::LyricLineChanged) {
                        // The lparam is read as the address of a LyricLine, and its fields are
                        // copied at once, so nothing keeps pointing at the sender's line.
                        auto const& line = *reinterpret_cast<LyricLine const*>(lparam);
                        // wparam carries the line index, and an absent text is recorded as an
                        // empty string.
                        changes.push_back({ static_cast<int>(wparam), line.text.value_or(""), line.time, line.next_text,
                            line.next_time });
                    }
                    return platform::LResult { 0 };
                },
        });
    }
    ~OwnerWindow() { platform::destroy_window(m_handle); }
    OwnerWindow(OwnerWindow const&) = delete;
    OwnerWindow& operator=(OwnerWindow const&) = delete;

    platform::WindowHandle handle() const { return m_handle; }

    std::vector<LineChange> changes;

private:
    platform::WindowHandle m_handle;
};

} // namespace velmora::lyrics::testing
