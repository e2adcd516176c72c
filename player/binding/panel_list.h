#pragma once
// The plug-in panels the player has loaded, in load order, and how it speaks to them: a panel
// is found by its window caption among the loaded panels and sent numbered messages; a
// message for a panel that is not there answers 0.

#include "platform/core/module.h"
#include "player/binding/panel_contract.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::binding {

class PanelList {
public:
    PanelList() = default;
    ~PanelList(); // unloads every panel
    PanelList(PanelList const&) = delete;
    PanelList& operator=(PanelList const&) = delete;

    // Loads the panel module named as the system names it ("PlugIns\PlayList.ui") from the
    // program directory and calls its Initialize. The panel's window, or 0 (with a trace line)
    // when the file is missing or no module, lacks Initialize, or its Initialize made no
    // window: the module is then unloaded again and the panel skipped.
    platform::WindowHandle load(
        std::string_view system_name, PanelHostBlock* host, int left, void const* language_holder, int top);

    // The loaded panel whose window has this caption, or 0.
    platform::WindowHandle find(std::string_view caption) const;
    // Sends to the panel with this caption; 0 when there is none.
    platform::LResult send(
        std::string_view caption, unsigned message, platform::WParam = 0, platform::LParam = 0) const;
    // Sends to every loaded panel, in load order.
    void send_to_each(unsigned message, platform::WParam = 0, platform::LParam = 0) const;

    bool empty() const { return m_panels.empty(); }
    std::vector<platform::WindowHandle> windows() const;

    // In load order: destroys the panel's window (it receives Destroy), then unloads its module.
    void unload_all();

private:
    struct Panel {
        platform::Module module;
        platform::WindowHandle window;
    };
    std::vector<Panel> m_panels;
};

} // namespace velmora::binding
