#pragma once
// The texts the engine posts to its window with the stream-text message: buffering progress,
// stream titles and station names. Each text lives in an engine-owned 260-byte buffer (259
// bytes and the NUL; longer texts are cut on a character boundary). Buffers are taken in turn
// from a pool of eight, so a posted text stays intact until eight more have been posted, well
// after a receiver that copies it at once has done so.

#include "engine/stream_titles.h"
#include "platform/core/window.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine {

inline constexpr std::size_t stream_text_size = 260;

class StreamTexts {
public:
    // Copies the text (cut to fit) into the next buffer and posts it to the window with
    // wParam messages::stream_text_marker. False when there is no window or the post failed.
    bool post(platform::WindowHandle, std::string_view text);

private:
    std::mutex m_mutex;
    std::array<std::array<char, stream_text_size>, 8> m_buffers {};
    std::size_t m_next { 0 };
};

} // namespace velmora::engine
