/*
 * Adapts the loaded panel list to the controller's PanelPort, handing every send and find straight
 * to that list by caption.
 */
#pragma once
// The controller's view of the plug-in panels the player has loaded.

#include "player/binding/panel_list.h"
#include "player/controller/player_ports.h"

namespace velmora::controller {

class LoadedPanels final : public PanelPort {
public:
    explicit LoadedPanels(binding::PanelList const& panels)
        : m_panels(panels)
    { }

    platform::LResult send(
        std::string_view caption, unsigned message, platform::WParam wparam, platform::LParam lparam) override
    {
        return m_panels.send(caption, message, wparam, lparam);
    }
    platform::WindowHandle find(std::string_view caption) const override { return m_panels.find(caption); }

private:
    // Held by reference, not copied: the panel list must outlive this object.
    binding::PanelList const& m_panels;
};

} // namespace velmora::controller
