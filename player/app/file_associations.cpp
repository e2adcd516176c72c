/*
 * Registers the player's file types with the installation module and, for "--associate", loads
 * that module and reports the outcome. register_file_associations gives the module the player's
 * key and program, one item per entry of associated_types, an optional request for defaults, then
 * reads back its results. associate_from_command_line wraps it for the command line and turns the
 * results into an exit status.
 */
#include "player/app/file_associations.h"

#include "common/codepage.h"
#include "common/program_directory.h"
#include "player/binding/file_association.h"
#include "player/controller/outside_programs.h"

#include <cstdio>

namespace velmora::app {

namespace {

// The key, start value and type prefix handed to the module's initialize call.
constexpr char const* player_key = "SoftWare\\Lumenfold\\Velmora";
constexpr char const* start_value = "InitStart";
constexpr char const* type_prefix = "Velmora.";

} // namespace

AssociationResult register_file_associations(binding::InstallationBinding& module,
    std::filesystem::path const& program_directory, bool make_default, controller::ProgramLauncher* launcher)
{
    // The same program path is given for both of initialize's program arguments.
    std::string const program = common::from_fs_path(program_directory / "velmora");
    module.initialize(binding::InstallationBinding::current_user_root, player_key, start_value, type_prefix,
        program.c_str(), program.c_str());
    for (auto const& type : associated_types) {
        binding::FileAssociationItem item {};
        // The extension is cut to fit the item's fixed buffer.
        common::copy_cut(item.extension, sizeof item.extension, type.extension);
        item.enabled = 1;
        item.icon = type.icon;
        module.add_item(&item);
    }
    // Defaults are requested only when make_default is set; otherwise ChangeRegAll changes none.
    if (make_default)
        module.request_defaults(1);
    module.create_each_tavio_key();
    AssociationResult result;
    result.defaults = module.change_reg_all();
    result.installed = module.is_installed();
    // Launchers read the entries through the desktop's cache; it is refreshed when the tool is there.
    if (result.installed == 0 && module.is_loaded() && launcher)
        launcher->run(
            "update-desktop-database", { "-q", common::from_fs_path(common::user_data_home() / "applications") });
    return result;
}

int associate_from_command_line(std::filesystem::path const& program_directory)
{
    binding::InstallationBinding module;
    auto const path = binding::ModuleBinding::module_path(binding::InstallationBinding::system_name);
    // Exit status 1 when the module cannot be loaded, before anything is registered.
    if (!module.load(path)) {
        std::fprintf(stderr, "velmora: the installation module %s cannot be loaded\n", path.c_str());
        return 1;
    }
    controller::DesktopLauncher launcher;
    auto const result = register_file_associations(module, program_directory, true, &launcher);
    // Any value other than 1 from ChangeRegAll gives exit status 1.
    if (result.defaults != 1) {
        std::fprintf(stderr, "velmora: the default applications could not be changed\n");
        return 1;
    }
    std::printf("velmora: MP3, OGG, WMA and WAV files open with Velmora from now on\n");
    return 0;
}

} // namespace velmora::app
