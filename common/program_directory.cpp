#include "common/program_directory.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace velmora::common {

namespace {

std::filesystem::path environment_path(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

bool is_writable_directory(std::filesystem::path const& directory)
{
    std::error_code error;
    return std::filesystem::is_directory(directory, error) && ::access(directory.c_str(), W_OK) == 0;
}

} // namespace

std::filesystem::path program_directory()
{
    if (auto overridden = environment_path("VELMORA_PROGRAM_DIR"); !overridden.empty())
        return overridden;
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return executable.parent_path();
}

std::string program_directory_with_separator()
{
    std::string directory = program_directory().string();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

std::filesystem::path config_directory()
{
    std::error_code error;
    if (auto overridden = environment_path("VELMORA_CONFIG_DIR"); !overridden.empty()) {
        std::filesystem::create_directories(overridden, error);
        return overridden;
    }
    if (auto program = program_directory(); is_writable_directory(program))
        return program;
    auto base = environment_path("XDG_CONFIG_HOME");
    if (base.empty() || base.is_relative()) {
        auto home = environment_path("HOME");
        base = home.empty() ? std::filesystem::temp_directory_path(error) : home / ".config";
    }
    auto directory = base / "velmora";
    std::filesystem::create_directories(directory, error);
    return directory;
}

} // namespace velmora::common
