// AppBinder.so: the installation module. The player calls it once at the end of its start-up
// (and "velmora --associate" calls it with RequestDefaults(1)); it puts Velmora's desktop entry
// and icons in place and changes the user's default applications only when asked
// (modules/AppBinder/desktop_integration.h). The order of the calls and the item record are in
// player/binding/file_association.h.
//
// A NOTE ON THREADS: every export is called on one thread (the player's user-interface thread).

#include "common/codepage.h"
#include "modules/AppBinder/desktop_integration.h"
#include "player/binding/file_association.h"

#include <cstring>
#include <memory>

#define APPBINDER_EXPORT extern "C" [[gnu::visibility("default")]]

namespace {

std::unique_ptr<velmora::appbinder::DesktopIntegration>& integration()
{
    static std::unique_ptr<velmora::appbinder::DesktopIntegration> made;
    return made;
}

} // namespace

// root, key and value name name the registry value of the start with the desktop, prefix the
// program's type names; the program path is what the desktop entry starts.
APPBINDER_EXPORT int Initialize(std::uintptr_t /*root*/, char const* /*key*/, char const* /*value_name*/,
    char const* /*prefix*/, char const* program_path, char const* /*icon_path*/)
{
    if (!program_path || !*program_path)
        return 0;
    integration() = std::make_unique<velmora::appbinder::DesktopIntegration>(velmora::common::to_fs_path(program_path));
    return 1;
}

APPBINDER_EXPORT int AddItem(velmora::binding::FileAssociationItem* item)
{
    if (!integration() || !item)
        return 0;
    integration()->add_type(
        std::string_view(item->extension, strnlen(item->extension, sizeof item->extension)), item->enabled != 0);
    return 1;
}

APPBINDER_EXPORT int RequestDefaults(int requested)
{
    if (!integration())
        return 0;
    integration()->request_defaults(requested != 0);
    return 1;
}

APPBINDER_EXPORT int CreateEachTavioKey()
{
    return integration() && integration()->install_entry() ? 1 : 0;
}

APPBINDER_EXPORT int ChangeRegAll()
{
    return integration() && integration()->change_defaults() ? 1 : 0;
}

// 1 when everything was already in place: nothing was written this time.
APPBINDER_EXPORT int IsInstalled()
{
    return integration() && !integration()->wrote_something() ? 1 : 0;
}
