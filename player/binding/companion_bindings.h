#pragma once
// The companion modules of the installation: notification popups (hBanner), the keyboard
// module (Keytap), installation integration (AppBinder), the skin unpacker (VlmrSkin), the
// preferences dialog (Prefdeck) and the about box (hCredits). Records they take belong to
// other parts of the player and pass through as pointers. Wrappers of exports that answer
// nothing report whether the call could be made.

#include "platform/core/window.h"
#include "player/binding/module_binding.h"

#include <cstdint>

namespace velmora::binding {

class NotificationBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "hBanner.dll";
    static constexpr int missing = -1;

    using ModuleBinding::load;
    // Loads, then sets the popups up for the parent: CreateNotify, SetSkin (no skin name, 255,
    // 0, 255), SetFontColor (0xE4FF twice), SetTextFont ("굴림", 90, 1, 0).
    bool load(std::filesystem::path const&, platform::WindowHandle parent);

    int create_notify(platform::WindowHandle parent);
    int set_skin(char const* skin_name, int first, int second, int third);
    int set_font_color(std::uint32_t text_colour, std::uint32_t second_colour);
    int set_text_font(char const* face, int size, int first, int second);
    // The two texts (artist, title) and the notification setting.
    int show_notify(char const* first, char const* second, int setting);
};

class KeyboardBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "Keytap.dll";

    bool set_keytap(platform::WindowHandle window, int virtual_key, int first_modifier, int second_modifier,
        int reserved, int command);
    // system_key: 1 for a key pressed with Alt.
    bool on_key_down(platform::WindowHandle window, int virtual_key, int system_key);
};

class InstallationBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "AppBinder.dll";
    static constexpr std::uintptr_t current_user_root = 0x80000001; // the registry root the player names
    static constexpr int missing = 0;

    int initialize(std::uintptr_t root_key, char const* key, char const* value_name, char const* prefix,
        char const* program_path, char const* icon_path);
    int is_installed();
    int create_each_tavio_key();
    int add_item(void* file_association_item);
    int change_reg_all();
    // Our own module's addition: 1 makes the player the default for its types at the next
    // ChangeRegAll (player/binding/file_association.h).
    int request_defaults(int requested);
};

class SkinUnpackerBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "VlmrSkin.dll";

    // Unpacks the package into the module's skin folder; -1 when missing.
    int decompress_skin(char const* package_path);
    // The folder of the unpacked skin, valid while the module stays loaded; null when missing.
    char const* get_skin_dir();
};

class PreferencesBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "Prefdeck.dll";
    static constexpr int missing = -1;
    static constexpr int dialog_width = 400;
    static constexpr int dialog_height = 500;

    // 1 when the user left the dialog with OK; the module edits the settings in place.
    int prefdeck(
        int left, int top, int right, int bottom, int width, int height, void* settings, void const* language_holder);

    // The module lives for one dialog: loaded, called with the main window's rectangle, unloaded.
    static int run_dialog(int left, int top, int right, int bottom, void* settings, void const* language_holder);
};

class AboutBoxBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "hCredits.dll";
    static constexpr int missing = -1;

    int hcredits(platform::WindowHandle parent);
};

} // namespace velmora::binding
