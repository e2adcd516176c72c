#pragma once
// The tooltips of a skinned window: every control of the groups "Controls" and "Status" with a
// tooltip text shows it while the pointer rests on it; "Slider" and the other groups show none.
// The control is found when the pointer rests, as a click would find it, so the tooltips follow
// every skin change, every section read late and every control moved or hidden since.
//
// The texts are the skin's own `tooltip` attributes. When the player speaks English, the
// English texts of "wTooltipEng.ini" in the program folder replace them for the controls that
// file names: section "player" for the main window, "tlyric" for the tray lyric bar, "mini"
// for the mini window and "notice" for the notice popup (skins are mostly made with Korean
// tooltips).

#include "platform/core/window.h"
#include "player/skin/skin_control.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora::skin {

inline constexpr std::string_view english_tooltip_file = "wTooltipEng.ini";

using TooltipTexts = std::unordered_map<std::string, std::string>;

// The English tooltips of one window section of "wTooltipEng.ini" in the program folder.
TooltipTexts english_tooltips(std::filesystem::path const& program_directory, std::string_view window);
// True for the language files of English ("VELMORA_ENGLISH.ini", "VELMORA_ENGLISH_UNITEDKINGDOM.ini").
bool is_english_language_file(std::string_view file_name);

class SkinTooltips {
public:
    using ListSource = std::function<SkinControlList const*()>;

    // Attaches to the window's native widget; without one the tooltips only answer text_at.
    SkinTooltips(platform::WindowHandle, ListSource);
    ~SkinTooltips();
    SkinTooltips(SkinTooltips const&) = delete;
    SkinTooltips& operator=(SkinTooltips const&) = delete;

    // Texts that replace the skin's for the controls they name (none: the skin's own).
    void set_replacements(TooltipTexts texts) { m_replacements = std::move(texts); }

    // The tooltip shown at a point of the window, and the control it belongs to; empty and
    // null where none is shown.
    std::string text_at(int x, int y, SkinControl const** control = nullptr) const;

private:
    class Filter;

    platform::WindowHandle m_window;
    ListSource m_list;
    TooltipTexts m_replacements;
    std::unique_ptr<Filter> m_filter;
};

} // namespace velmora::skin
