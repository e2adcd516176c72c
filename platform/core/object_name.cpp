/*
 * Turns an object name into a file name by escaping "%" and "/". Also finds or makes the per-user
 * directory for such files, refusing one that is not a directory owned by the effective user.
 */
#include "platform/core/object_name.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::platform::detail {

namespace {

// NAME_MAX less room for the ".lock" suffix.
constexpr std::size_t longest_file_name = 240;

std::expected<void, std::string> make_private_directory(std::filesystem::path const& directory)
{
    // An existing directory is accepted here and checked below.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected("cannot make " + directory.string() + ": " + std::strerror(errno));
    struct stat status { };
    // lstat rather than stat, so a symlink in place of the directory fails the S_ISDIR test.
    if (lstat(directory.c_str(), &status) != 0)
        return std::unexpected("cannot read " + directory.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return std::unexpected(directory.string() + " is not a directory of this user");
    return {};
}

} // namespace

std::expected<std::string, std::string> object_file_name(std::string_view name)
{
    if (name.empty())
        return std::unexpected(std::string("an object name is empty"));
    std::string file_name;
    for (char character : name) {
        if (character == '\0')
            return std::unexpected(std::string("an object name contains NUL"));
        // Escaping "%" too keeps the mapping one-to-one: "a/b" becomes "a%2Fb", while "a%2Fb"
        // becomes "a%252Fb".
        if (character == '%')
            file_name += "%25";
        else if (character == '/')
            file_name += "%2F";
        else
            file_name += character;
    }
    // The limit applies after escaping, where each "/" or "%" costs three bytes; 80 slashes
    // already reach 240.
    if (file_name.size() > longest_file_name)
        return std::unexpected("object name too long: " + std::string(name));
    return file_name;
}

std::expected<std::filesystem::path, std::string> runtime_directory()
{
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR falls back to /tmp, with the user id in the directory
    // name.
    std::filesystem::path directory = runtime && *runtime
        ? std::filesystem::path(runtime) / "velmora"
        : std::filesystem::path("/tmp") / ("velmora-" + std::to_string(geteuid()));
    if (auto made = make_private_directory(directory); !made)
        return std::unexpected(made.error());
    return directory;
}

} // namespace velmora::platform::detail
