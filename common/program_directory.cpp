/*
 * Resolves the program, configuration and data folders from environment variables with fallbacks,
 * computed anew on each call. A set, non-empty override wins. Otherwise config_directory() prefers
 * the program folder when it can be written, and falls back to a folder under user_config_home().
 * The filesystem calls take error codes instead of throwing, and a failed create_directories still
 * returns the path.
 */
#include "common/program_directory.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace velmora::common {

namespace {

std::filesystem::path environment_path(char const* name)
{
    char const* value = std::getenv(name);
    // An unset or empty variable gives an empty path, which callers treat as not set.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

bool is_writable_directory(std::filesystem::path const& directory)
{
    std::error_code error;
    // access() with W_OK checks write permission for this process; a missing folder fails
    // is_directory first.
    return std::filesystem::is_directory(directory, error) && ::access(directory.c_str(), W_OK) == 0;
}

} // namespace

std::filesystem::path program_directory()
{
    if (auto overridden = environment_path("VELMORA_PROGRAM_DIR"); !overridden.empty())
        return overridden;
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc/self/exe the current folder is used, and if that also fails current_path gives
    // an empty path.
    if (error)
        return std::filesystem::current_path(error);
    return executable.parent_path();
}

std::string program_directory_with_separator()
{
    std::string directory = program_directory().string();
    // "/" is added only when missing, so "/opt/velmora" and "/" each end with a single separator.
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
    auto directory = user_config_home() / "velmora";
    std::filesystem::create_directories(directory, error);
    return directory;
}

std::filesystem::path user_config_home()
{
    // A relative or unset XDG_CONFIG_HOME is ignored, since is_absolute is false for an empty
    // path.
    if (auto config_home = environment_path("XDG_CONFIG_HOME"); config_home.is_absolute())
        return config_home;
    if (auto home = environment_path("HOME"); !home.empty())
        return home / ".config";
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

std::filesystem::path user_data_home()
{
    if (auto data_home = environment_path("XDG_DATA_HOME"); data_home.is_absolute())
        return data_home;
    if (auto home = environment_path("HOME"); !home.empty())
        return home / ".local" / "share";
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

std::filesystem::path data_directory()
{
    return user_data_home() / "velmora";
}

} // namespace velmora::common
