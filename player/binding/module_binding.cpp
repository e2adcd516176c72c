/*
 * Loads a companion module by path and looks each export up by name at call time; the file name is
 * kept only for trace lines, and each missing export is traced once per load.
 */
#include "player/binding/module_binding.h"

#include "common/program_directory.h"
#include "common/trace.h"

namespace velmora::binding {

bool ModuleBinding::load(std::filesystem::path const& path)
{
    unload();
    m_file_name = path.filename().string();
    // The set is cleared on every load, so a missing export is traced again for the newly loaded
    // file.
    m_traced_missing.clear();
    auto module = platform::Module::load(path);
    if (!module) {
        common::trace("Fail to Loading - %s (%s)\r\n", m_file_name.c_str(), module.error().c_str());
        return false;
    }
    m_module = std::move(*module);
    return true;
}

bool ModuleBinding::unload()
{
    return m_module.unload();
}

std::filesystem::path ModuleBinding::module_path(std::string_view system_name)
{
    return common::program_directory() / platform::module_file_name(system_name);
}

void* ModuleBinding::find(char const* export_name) const
{
    if (!m_module.is_loaded())
        return nullptr;
    void* symbol = m_module.symbol(export_name);
    // emplace reports a name as new only once, so each missing export name gives a single trace
    // line.
    if (!symbol && m_traced_missing.emplace(export_name).second)
        common::trace("%s has no export %s\r\n", m_file_name.c_str(), export_name);
    return symbol;
}

} // namespace velmora::binding
