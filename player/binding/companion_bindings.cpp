/*
 * Wraps the exports of the companion modules as member calls: each wrapper looks an export up by
 * name through ModuleBinding::call, which answers the given fallback (mostly the class's own
 * missing value) when the module or export is absent, while void exports go through call_void and
 * report only whether the call was made. NotificationBinding::load chains the plain load with four
 * setup calls, and PreferencesBinding::run_dialog keeps a module loaded for a single dialog.
 */
#include "player/binding/companion_bindings.h"

#include "common/codepage.h"

namespace velmora::binding {

namespace {

using WindowFunction = int(platform::WindowHandle);
using NoArgumentFunction = int();

} // namespace

bool NotificationBinding::load(std::filesystem::path const& path, platform::WindowHandle parent)
{
    // A failed load returns false before any setup call is tried.
    if (!ModuleBinding::load(path))
        return false;
    // One value is passed as both colours of SetFontColor.
    constexpr std::uint32_t text_colour = 0xE4FF;
    // Setup goes in a fixed order: the popup window is made for the parent first, then skin,
    // colours and font are set on it. None of the four results is checked, so load answers true
    // even when these exports are absent (each then answers -1).
    create_notify(parent);
    set_skin("", 255, 0, 255);
    set_font_color(text_colour, text_colour);
    // from_utf8 turns the UTF-8 face name into the common code page; the temporary lives to the
    // end of the statement, so c_str() stays valid for the whole call.
    set_text_font(common::from_utf8("굴림").c_str(), 90, 1, 0);
    return true;
}

int NotificationBinding::create_notify(platform::WindowHandle parent)
{
    return call<WindowFunction>("CreateNotify", missing, parent);
}

int NotificationBinding::set_skin(char const* skin_name, int first, int second, int third)
{
    using SetSkinFunction = int(char const*, int, int, int);
    return call<SetSkinFunction>("SetSkin", missing, skin_name, first, second, third);
}

int NotificationBinding::set_font_color(std::uint32_t text_colour, std::uint32_t second_colour)
{
    using SetFontColorFunction = int(std::uint32_t, std::uint32_t);
    return call<SetFontColorFunction>("SetFontColor", missing, text_colour, second_colour);
}

int NotificationBinding::set_text_font(char const* face, int size, int first, int second)
{
    using SetTextFontFunction = int(char const*, int, int, int);
    return call<SetTextFontFunction>("SetTextFont", missing, face, size, first, second);
}

int NotificationBinding::show_notify(char const* first, char const* second, int setting)
{
    using ShowNotifyFunction = int(char const*, char const*, int);
    return call<ShowNotifyFunction>("ShowNotify", missing, first, second, setting);
}

bool KeyboardBinding::set_keytap(
    platform::WindowHandle window, int virtual_key, int first_modifier, int second_modifier, int reserved, int command)
{
    using SetKeytapFunction = void(platform::WindowHandle, int, int, int, int, int);
    // SetKeytap answers nothing, so the bool only tells whether the export could be called.
    return call_void<SetKeytapFunction>(
        "SetKeytap", window, virtual_key, first_modifier, second_modifier, reserved, command);
}

bool KeyboardBinding::on_key_down(platform::WindowHandle window, int virtual_key, int system_key)
{
    using OnKeyDownFunction = void(platform::WindowHandle, int, int);
    return call_void<OnKeyDownFunction>("OnKeyDown", window, virtual_key, system_key);
}

int InstallationBinding::initialize(std::uintptr_t root_key, char const* key, char const* value_name,
    char const* prefix, char const* program_path, char const* icon_path)
{
    using InitializeFunction = int(std::uintptr_t, char const*, char const*, char const*, char const*, char const*);
    // Here the fallback is InstallationBinding::missing, 0, not -1.
    return call<InitializeFunction>("Initialize", missing, root_key, key, value_name, prefix, program_path, icon_path);
}

int InstallationBinding::is_installed()
{
    return call<NoArgumentFunction>("IsInstalled", missing);
}

int InstallationBinding::create_each_tavio_key()
{
    return call<NoArgumentFunction>("CreateEachTavioKey", missing);
}

int InstallationBinding::change_reg_all()
{
    return call<NoArgumentFunction>("ChangeRegAll", missing);
}

int InstallationBinding::add_item(void* file_association_item)
{
    using AddItemFunction = int(void*);
    return call<AddItemFunction>("AddItem", missing, file_association_item);
}

int InstallationBinding::request_defaults(int requested)
{
    using RequestDefaultsFunction = int(int);
    return call<RequestDefaultsFunction>("RequestDefaults", missing, requested);
}

int SkinUnpackerBinding::decompress_skin(char const* package_path)
{
    using DeCompressSkinFunction = int(char const*);
    // This class has no missing constant, so the -1 fallback is written out.
    return call<DeCompressSkinFunction>("DeCompressSkin", -1, package_path);
}

char const* SkinUnpackerBinding::get_skin_dir()
{
    using GetSkinDirFunction = char const*();
    // The null fallback is cast so that it has the export's return type, char const*, rather than
    // std::nullptr_t.
    return call<GetSkinDirFunction>("GetSkinDir", static_cast<char const*>(nullptr));
}

int PreferencesBinding::prefdeck(
    int left, int top, int right, int bottom, int width, int height, void* settings, void const* language_holder)
{
    using PrefdeckFunction = int(int, int, int, int, int, int, void*, void const*);
    return call<PrefdeckFunction>(
        "Prefdeck", missing, left, top, right, bottom, width, height, settings, language_holder);
}

int PreferencesBinding::run_dialog(
    int left, int top, int right, int bottom, void* settings, void const* language_holder)
{
    // The module is held only by this local binding, so it lasts for this one call.
    PreferencesBinding preferences;
    // The load result is not checked: when it fails, prefdeck answers the -1 fallback instead of 0
    // or 1.
    preferences.load(module_path(system_name));
    // The caller gives only the rectangle; the size is always dialog_width by dialog_height, 400
    // by 500.
    return preferences.prefdeck(left, top, right, bottom, dialog_width, dialog_height, settings, language_holder);
}

int AboutBoxBinding::hcredits(platform::WindowHandle parent)
{
    // Answers -1 when the module or hCredits is absent.
    return call<WindowFunction>("hCredits", missing, parent);
}

} // namespace velmora::binding
