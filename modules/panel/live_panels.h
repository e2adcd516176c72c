#pragma once
// The windows of a panel module. A panel object lives as long as its window: the module keeps
// the objects here, and a window's Destroy takes its object out once the panel has handled it.

#include "common/messages.h"
#include "platform/core/window.h"
#include "platform/gui/window_ops.h"
#include "player/binding/panel_contract.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora::panel {

template<typename Panel> class LivePanels {
public:
    using MessageMember = platform::LResult (Panel::*)(unsigned, platform::WParam, platform::LParam);

    // Makes the panel's window: a tool window of `window_class` and `caption`, owned by the
    // player's owner window when there is one, whose messages go to `on_message`. 0 when no
    // window could be made.
    static platform::WindowHandle make_window(Panel* self, MessageMember on_message, char const* window_class,
        char const* caption, binding::PanelHostBlock const* host)
    {
        platform::WindowHandle const owner = host && platform::is_window(host->owner_window) ? host->owner_window : 0;
        auto const window = platform::create_window({ window_class, caption, owner,
            [self, on_message](
                platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
                platform::LResult const answer = (self->*on_message)(message, wparam, lparam);
                if (message == messages::Destroy)
                    std::erase_if(all(), [self](auto const& panel) { return panel.get() == self; });
                return answer;
            },
            true });
        if (window)
            platform::set_tool_window(window, true);
        return window;
    }

    // The panel is kept until its window is destroyed.
    static Panel* keep(std::unique_ptr<Panel> panel)
    {
        Panel* const kept = panel.get();
        all().push_back(std::move(panel));
        return kept;
    }

    static std::vector<std::unique_ptr<Panel>>& all()
    {
        static std::vector<std::unique_ptr<Panel>> panels;
        return panels;
    }
};

} // namespace velmora::panel
