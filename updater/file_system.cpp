#include "updater/file_system.h"

#include "common/file_io.h"
#include "updater/update_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velmora::updater {

namespace fs = std::filesystem;

namespace {

// A backup must be on disk before the file it keeps is deleted.
bool flush_to_disk(fs::path const& path)
{
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool const flushed = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && flushed;
}

bool is_link(fs::path const& path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// A link is kept by its folder: the folder is flushed once the link is made.
bool copy_link(fs::path const& from, fs::path const& to)
{
    std::error_code error;
    auto const target = fs::read_symlink(from, error);
    if (error)
        return false;
    fs::create_symlink(target, to, error);
    if (error)
        return false;
    auto const folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    if (flush_to_disk(folder))
        return true;
    fs::remove(to, error);
    return false;
}

// Contents and permissions, flushed; a copy cut short is removed. `to` must not exist.
bool copy_contents(fs::path const& from, fs::path const& to, fs::copy_options options)
{
    std::error_code error;
    if (fs::copy_file(from, to, options, error) && !error && flush_to_disk(to))
        return true;
    fs::remove(to, error);
    return false;
}

} // namespace

bool DiskFileSystem::exists(fs::path const& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool DiskFileSystem::remove(fs::path const& path)
{
    std::error_code error;
    fs::remove(path, error);
    return !error;
}

bool DiskFileSystem::copy_new(fs::path const& from, fs::path const& to)
{
    // Checked first, so that what is removed after a failed copy is only ever the copy's own.
    if (exists(to))
        return false;
    return is_link(from) ? copy_link(from, to) : copy_contents(from, to, fs::copy_options::none);
}

bool DiskFileSystem::copy_over(fs::path const& from, fs::path const& to)
{
    fs::path const copy = to.string() + std::string(restore_copy_suffix);
    if (!remove(copy))
        return false;
    if (is_link(from) ? copy_link(from, copy) : copy_contents(from, copy, fs::copy_options::none)) {
        std::error_code error;
        fs::rename(copy, to, error);
        if (!error)
            return true;
    }
    remove(copy);
    return false;
}

bool DiskFileSystem::move(fs::path const& from, fs::path const& to)
{
    if (exists(to))
        return false;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    if (!copy_new(from, to))
        return false;
    if (remove(from))
        return true;
    remove(to);
    return false;
}

bool DiskFileSystem::create_directories(fs::path const& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    return !error && fs::is_directory(path, error);
}

bool DiskFileSystem::remove_empty_folder(fs::path const& path)
{
    return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

bool DiskFileSystem::write_file(fs::path const& path, std::string_view contents)
{
    return common::write_file_atomically(path, contents);
}

} // namespace velmora::updater
