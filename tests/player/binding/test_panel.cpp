// A plug-in panel for the binding tests. Its window answers PanelTestQuery with what
// Initialize received (wParam 0 left, 1 top, 2 host block, 3 language holder) and any other
// message with message + wParam. Variants leave Initialize out or make it answer no window,
// one after making its window (with a timer running) all the same.

#include "platform/core/window.h"

#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr unsigned PanelTestQuery = 0x7F00;
struct Received {
    int left;
    int top;
    void* host;
    void const* language_holder;
} g_received [[maybe_unused]];

} // namespace

#ifndef WITHOUT_INITIALIZE
EXPORT velmora::platform::WindowHandle Initialize(void* host, int left, void const* language_holder, int top)
{
    g_received = { left, top, host, language_holder };
#ifdef INITIALIZE_ANSWERS
    return INITIALIZE_ANSWERS;
#else
    using namespace velmora::platform;
    auto const window = create_window(WindowSpec {
        "PanelWindow", PANEL_CAPTION, 0, [](WindowHandle, unsigned message, WParam wparam, LParam) -> LResult {
            if (message != PanelTestQuery)
                return static_cast<LResult>(message + wparam);
            switch (wparam) {
            case 0:
                return g_received.left;
            case 1:
                return g_received.top;
            case 2:
                return reinterpret_cast<LResult>(g_received.host);
            default:
                return reinterpret_cast<LResult>(g_received.language_holder);
            }
        } });
#ifdef INITIALIZE_FAILS_AFTER_MAKING_ITS_WINDOW
    set_timer(window, 1, 0);
    return 0;
#else
    return window;
#endif
#endif
}
#endif

EXPORT int PanelTestOther()
{
    return 1;
}
