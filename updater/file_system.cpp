#include "updater/file_system.h"

#include <cstdio>

namespace velmora::updater {

namespace fs = std::filesystem;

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
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::none, error) && !error;
}

bool DiskFileSystem::copy_over(fs::path const& from, fs::path const& to)
{
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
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

} // namespace velmora::updater
