#pragma once
// The stream TagLib reads and writes audio files through. TagLib's own file stream drops the
// result of every write, so a full disk left files cut short while the save reported success;
// this one remembers the first write that failed, and the save fails with it.

#include "common/unique_fd.h"
#include "modules/lyrictag/file_access.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <taglib/tiostream.h>

namespace velmora::lyrictag {

class CheckedStream final : public TagLib::IOStream {
public:
    static std::expected<std::unique_ptr<CheckedStream>, std::string> open(std::filesystem::path const&, bool writable);

    // What went wrong with the first write that failed; writes after it are not tried.
    std::optional<std::string> const& failure() const { return m_failure; }

    TagLib::FileName name() const override { return m_name.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(TagLib::ByteVector const& data) override;
    void insert(TagLib::ByteVector const& data, unsigned long start, unsigned long replace) override;
    void removeBlock(unsigned long start, unsigned long length) override;
    bool readOnly() const override { return !m_writable; }
    bool isOpen() const override { return m_file.get() >= 0; }
    void seek(long offset, Position) override;
    long tell() const override { return static_cast<long>(m_position); }
    long length() override;
    void truncate(long length) override;

private:
    CheckedStream(std::string name, int descriptor, bool writable);
    bool write(std::uint64_t offset, std::string_view bytes);
    // Moves the bytes from `from` to the end of the file by distance (negative: towards the start).
    bool shift_rest(std::uint64_t from, std::int64_t distance);

    std::string m_name;
    common::UniqueFd m_file;
    bool m_writable;
    std::uint64_t m_position { 0 };
    std::optional<std::string> m_failure;
};

} // namespace velmora::lyrictag
