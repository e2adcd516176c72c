#pragma once
// Reading and writing audio files by descriptor. Every write the lyric-tag code makes (its own
// copying and everything TagLib writes through FileStream below) goes through write_at, so a
// write the system refuses is never lost unseen.

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::lyrictag {

// Fill the whole span or fail (errno set; 0 at the end of the file).
bool read_at(int descriptor, std::uint64_t offset, std::span<char> out);
// Write every byte or fail with errno set.
bool write_at(int descriptor, std::uint64_t offset, std::string_view bytes);
bool truncate_at(int descriptor, std::uint64_t length);

// For tests: how the nth write from now (writes and truncations counted alike) goes wrong.
enum class WriteFault {
    Reported, // fails with ENOSPC, as on a full disk
    Silent, // writes nothing yet reports success, as a write whose failure nobody checked
};
void inject_write_fault(int nth, WriteFault);
// True once the injected fault has happened; clears the injection.
bool take_injected_write_fault();

} // namespace velmora::lyrictag
