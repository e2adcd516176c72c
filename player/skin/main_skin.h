#pragma once
// The skin of the main window, and the sequence that applies one: picked from the skins menu,
// after a colour theme change (the unpacked folder is read again, recoloured), and in a
// shorter form at start-up. The main window owns one MainSkin; the parts of the sequence that
// belong to the window (tooltips, the other windows and panels, timers) are its hooks.
//
// While a skin is applied the window is marked busy and shows the wait cursor. A new control
// list is built apart and swapped in whole, so painting never sees a half-read list. When the
// package cannot be unpacked the current skin stays (language text 227); when its description
// cannot be read the player says so (language text 228) and goes on with what it has.

#include "common/language.h"
#include "common/profile.h"
#include "common/registry.h"
#include "platform/core/window.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/slider_track.h"
#include "player/skin/theme.h"
#include "player/skin/toggle_pair.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::skin {

struct MainSkinContext {
    platform::WindowHandle window { 0 };
    std::filesystem::path program_directory;
    common::RegistryStore* registry { nullptr };
    common::ProfileFile* settings { nullptr }; // Info.ini: the skin's fonts are written there
    common::LanguageTable const* language { nullptr }; // message texts; built-in ones when absent
    bool double_density { false }; // load "@2x" bitmaps for the screen
};

// The sections the main window reads on first need, each at most once per applied skin.
enum class LateSection { Controls, InfoText, Time, Vis, Menu };

class MainSkin {
public:
    struct Hooks {
        std::function<void()> load_tooltips;
        // The new description and theme are in place: hand them to the panels and the other
        // windows, set up the spectrum and the info strip, redraw.
        std::function<void(SkinDescription const&, int theme)> skin_applied;
        // The rest of the sequence: the position timer, mini mode, the playlist window.
        std::function<void()> finished;
    };
    enum class Result { Applied, UnpackFailed, NotApplied };

    MainSkin(MainSkinContext, SkinUnpacker&);

    void set_hooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A pick from the skins menu: the menu text + ".velmora" becomes the current skin name and
    // the theme goes back to none; then the skin is applied.
    Result pick(std::string_view menu_text, int volume, bool playing);
    // The current skin again with a colour theme (below 0: unpack the package afresh).
    Result apply(int theme, int volume, bool playing);
    // Start-up: the skin named in the registry, its background, status and slider sections
    // only (and its text style, written as a pick writes it); the rest follows on first need.
    Result start_up(int theme, int volume);

    void ensure(LateSection);

    bool busy() const { return m_busy; }
    std::string const& current_skin_name() const { return m_current_name; }
    int theme() const { return m_theme; }
    // A loader for the other windows' sections, with the theme the skin was applied with.
    SkinSectionLoader section_loader() const { return SkinSectionLoader(m_theme, m_values, m_context.double_density); }
    ThemeValues const& applied_theme_values() const { return m_values; }
    bool double_density() const { return m_context.double_density; }
    SkinDescription const& description() const { return *m_description; }
    SkinControlList& controls() { return *m_controls; }
    SliderTrack& seek_slider() { return m_seek; }
    SliderTrack& volume_slider() { return m_volume; }
    TogglePair& toggle_pair() { return m_pair; }

private:
    Result run(std::optional<std::string> picked, int theme, int volume, bool playing, bool at_start_up);
    void say(int language_index, std::string_view fallback, std::string_view reason) const;
    void set_busy(bool);
    void set_up_volume(SkinControlList&, int volume);
    bool shape_window(SkinControlList const&);

    MainSkinContext m_context;
    SkinUnpacker& m_unpacker;
    Hooks m_hooks;
    std::string m_current_name;
    int m_theme { theme_none };
    ThemeValues m_values;
    std::unique_ptr<SkinDescription> m_description;
    std::unique_ptr<SkinControlList> m_controls;
    bool m_read[5] {};
    SliderTrack m_seek;
    SliderTrack m_volume;
    TogglePair m_pair;
    bool m_busy { false };
};

} // namespace velmora::skin
