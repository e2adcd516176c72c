#pragma once
// The real disk, with one chosen operation failing: the way tests make a backup impossible,
// a target undeletable or a move fail without needing a read-only file system.

#include "updater/file_system.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace velmora::updater::testing {

enum class Operation {
    Remove,
    CopyNew,
    CopyNewCutShort, // a copy_new that writes half of the file, then fails (a full disk)
    CopyOver,
    Move,
    CreateDirectories,
    RemoveEmptyFolder,
    WriteFile,
};

class FaultyFileSystem final : public FileSystem {
public:
    // Fails the operation when the path it acts on (the source of a copy or move) ends with
    // path_suffix; an empty suffix never fails.
    void fail(Operation operation, std::string path_suffix)
    {
        m_operation = operation;
        m_suffix = std::move(path_suffix);
    }
    int failures() const { return m_failures; }

    bool exists(std::filesystem::path const& path) override { return m_disk.exists(path); }
    bool remove(std::filesystem::path const& path) override
    {
        return !fails(Operation::Remove, path) && m_disk.remove(path);
    }
    bool copy_new(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        if (fails(Operation::CopyNewCutShort, from)) {
            std::ifstream in(from, std::ios::binary);
            std::string const content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(to, std::ios::binary) << content.substr(0, content.size() / 2);
            return false;
        }
        return !fails(Operation::CopyNew, from) && m_disk.copy_new(from, to);
    }
    bool copy_over(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        return !fails(Operation::CopyOver, from) && m_disk.copy_over(from, to);
    }
    bool move(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        return !fails(Operation::Move, from) && m_disk.move(from, to);
    }
    bool create_directories(std::filesystem::path const& path) override
    {
        return !fails(Operation::CreateDirectories, path) && m_disk.create_directories(path);
    }
    bool remove_empty_folder(std::filesystem::path const& path) override
    {
        return !fails(Operation::RemoveEmptyFolder, path) && m_disk.remove_empty_folder(path);
    }
    bool write_file(std::filesystem::path const& path, std::string_view contents) override
    {
        return !fails(Operation::WriteFile, path) && m_disk.write_file(path, contents);
    }

private:
    bool fails(Operation operation, std::filesystem::path const& path)
    {
        if (operation != m_operation || m_suffix.empty() || !path.string().ends_with(m_suffix))
            return false;
        ++m_failures;
        return true;
    }

    DiskFileSystem m_disk;
    Operation m_operation { Operation::Remove };
    std::string m_suffix;
    int m_failures { 0 };
};

} // namespace velmora::updater::testing
