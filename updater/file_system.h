#pragma once
// The file operations of an update's replacement stage, behind an interface so that every
// step can be made to fail in tests. Each operation says whether it succeeded.

#include <filesystem>
#include <string_view>

namespace velmora::updater {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool exists(std::filesystem::path const&) = 0;
    // True when the file is gone afterwards (also when it never existed).
    virtual bool remove(std::filesystem::path const&) = 0;
    // Copies contents and permissions; fails when `to` exists. The copy is on disk when this
    // returns; a copy that fails part-way (a full disk) leaves nothing at `to`. A symbolic link
    // is copied as a link with the same target, not as the file it points to.
    virtual bool copy_new(std::filesystem::path const& from, std::filesystem::path const& to) = 0;
    // Replaces `to` (existing or missing) by a copy of `from` with its permissions, in one step:
    // the copy is made beside `to` ("<to>.lfnew") and renamed over it, so a process that runs
    // or maps the old file keeps it intact. A symbolic link comes back as a link.
    virtual bool copy_over(std::filesystem::path const& from, std::filesystem::path const& to) = 0;
    // Renames, or copies and removes across file systems. Fails when `to` exists.
    virtual bool move(std::filesystem::path const& from, std::filesystem::path const& to) = 0;
    virtual bool create_directories(std::filesystem::path const&) = 0;
    // Removes a folder only when it is empty. True when it is gone afterwards (also when it never
    // existed); false when it holds something or is no folder.
    virtual bool remove_empty_folder(std::filesystem::path const&) = 0;
    // Writes a small file in one step (a temporary renamed over it) and flushes it to disk.
    virtual bool write_file(std::filesystem::path const&, std::string_view contents) = 0;
};

// The real disk.
class DiskFileSystem final : public FileSystem {
public:
    bool exists(std::filesystem::path const&) override;
    bool remove(std::filesystem::path const&) override;
    bool copy_new(std::filesystem::path const& from, std::filesystem::path const& to) override;
    bool copy_over(std::filesystem::path const& from, std::filesystem::path const& to) override;
    bool move(std::filesystem::path const& from, std::filesystem::path const& to) override;
    bool create_directories(std::filesystem::path const&) override;
    bool remove_empty_folder(std::filesystem::path const&) override;
    bool write_file(std::filesystem::path const&, std::string_view contents) override;
};

} // namespace velmora::updater
