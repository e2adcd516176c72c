/*
 * Wraps a created window so tests can inspect what it handled. The handler appends every message
 * to m_received before the optional Answer decides the result, and the accessors project that list
 * into message numbers or Timer ids. Destroying the object destroys the window.
 */
#pragma once
// A window for the tests: it records what it receives and answers through an optional
// function. Read what it recorded on its owner thread.

#include "common/messages.h"
#include "platform/core/window.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::platform::test {

struct Received {
    unsigned message { 0 };
    WParam wparam { 0 };
    LParam lparam { 0 };
    // Defaulted equality lets tests compare whole records.
    bool operator==(Received const&) const = default;
};

class RecordingWindow {
public:
    using Answer = std::function<LResult(WindowHandle, unsigned, WParam, LParam)>;

    explicit RecordingWindow(
        std::string class_name = "TestWindow", std::string caption = {}, Answer answer = {}, WindowHandle owner = 0)
        : m_answer(std::move(answer))
    {
        m_handle = create_window(WindowSpec { std::move(class_name), std::move(caption), owner,
            [this](WindowHandle window, unsigned message, WParam wparam, LParam lparam) -> LResult {
                m_received.push_back({ message, wparam, lparam });
                // Without an Answer every message gets 0.
                return m_answer ? m_answer(window, message, wparam, lparam) : 0;
            } });
    }
    ~RecordingWindow() { destroy_window(m_handle); }
    RecordingWindow(RecordingWindow const&) = delete;
    RecordingWindow& operator=(RecordingWindow const&) = delete;

    WindowHandle handle() const { return m_handle; }
    // Nothing locks m_received; it is written by the handler on the window's owner thread.
    std::vector<Received> const& received() const { return m_received; }

    std::vector<unsigned> messages() const
    {
        std::vector<unsigned> numbers;
        for (auto const& received : m_received)
            numbers.push_back(received.message);
        return numbers;
    }

    // The ids of the Timer messages, in order.
    std::vector<WParam> timer_ids() const
    {
        std::vector<WParam> ids;
        for (auto const& received : m_received)
            if (received.message == messages::Timer)
                ids.push_back(received.wparam);
        return ids;
    }

private:
    Answer m_answer;
    WindowHandle m_handle { 0 };
    std::vector<Received> m_received;
};

} // namespace velmora::platform::test
