/*
 * Loads shared libraries by path with dlopen and owns the handle, closing it on unload,
 * destruction or move assignment. Each symbol call looks exports up with dlsym. module_file_name
 * turns backslashes into slashes and swaps a recognised extension.
 */
#include "platform/core/module.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <dlfcn.h>
#include <system_error>
#include <utility>

namespace velmora::platform {

std::expected<Module, std::string> Module::load(std::filesystem::path const& path)
{
    std::error_code error;
    // The error_code overloads report through error instead of throwing, so a failed check reads
    // as not found.
    if (!std::filesystem::exists(path, error))
        return std::unexpected(path.string() + " not found");
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected("not a shared library: " + path.string() + " (not a file)");
    // Load as a module, never from the search path: the path always names a file (dlopen
    // would search for a bare name).
    auto const absolute = std::filesystem::absolute(path, error);
    // dlopen treats a name containing a slash as a path, so the absolute form stops it from
    // searching library directories. If absolute fails, the path is passed as given.
    void* handle = dlopen((error ? path : absolute).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        char const* reason = dlerror();
        return std::unexpected("not a shared library: " + path.string() + " (" + (reason ? reason : "unknown") + ")");
    }
    return Module(handle);
}

Module::Module(Module&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{ }

Module& Module::operator=(Module&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own library before taking the other's handle.
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Module::~Module()
{
    unload();
}

void* Module::symbol(char const* export_name) const
{
    if (!m_handle || !export_name)
        return nullptr;
    return dlsym(m_handle, export_name);
}

bool Module::unload()
{
    if (!m_handle)
        return false;
    // Returns false when nothing was loaded or dlclose fails; the handle is cleared either way.
    return dlclose(std::exchange(m_handle, nullptr)) == 0;
}

namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix)
{
    // Only the text side is lowered, so each suffix must be written in lower case.
    return text.size() >= suffix.size()
        && std::ranges::equal(text.substr(text.size() - suffix.size()), suffix,
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

std::string module_file_name(std::string_view system_name)
{
    std::string name(system_name);
    std::ranges::replace(name, '\\', '/');
    struct Mapping {
        std::string_view suffix; // lower case
        std::string_view replacement;
    };
    static constexpr std::array mappings { Mapping { ".dll", ".so" }, Mapping { ".ocx", ".so" },
        Mapping { ".exe", "" } };
    // The first matching suffix wins: "Tool.DLL" becomes "Tool.so" and "Setup.EXE" becomes
    // "Setup".
    for (auto const& [suffix, replacement] : mappings) {
        if (ends_with_ignoring_case(name, suffix)) {
            name.replace(name.size() - suffix.size(), suffix.size(), replacement);
            break;
        }
    }
    return name;
}

} // namespace velmora::platform
