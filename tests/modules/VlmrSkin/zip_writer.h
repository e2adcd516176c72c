#pragma once
// Zip archives made by the tests, entry by entry, including the hostile ones a skin package
// must never get past: climbing names, links, bombs.

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace velmora::modules::fixture {

struct ZipEntry {
    std::string name; // raw bytes, written as they are
    std::string content;
    std::optional<unsigned> unix_mode; // e.g. S_IFLNK | 0777
};

inline void write_zip(std::filesystem::path const& path, std::vector<ZipEntry> const& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (auto const& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        }
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        if (entry.unix_mode)
            zip_file_set_external_attributes(
                archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, *entry.unix_mode << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace velmora::modules::fixture
