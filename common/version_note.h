#pragma once
// The file version of our own programs and libraries, embedded as an ELF note so that the
// updater can compare an installed binary with the version a manifest names.
//
// The note lives in the section ".note.velmora.version" (an SHT_NOTE section in a PT_NOTE
// segment): name "Velmora" (with its NUL, padded to 8 bytes), type 0x56455253 ("VERS" read as
// a big-endian word), and a 16-byte descriptor of four 32-bit words in the file's byte order:
// major, minor, build, revision. Read back, it formats as "major.minor.build.revision".
//
// A target gets its note from CMake: velmora_version_note(<target> [VERSION 1.0.0.5])
// (cmake/VelmoraVersionNote.cmake), which compiles one line into it:
//
//   VELMORA_VERSION_NOTE(1, 0, 0, 5);

#include <cstdint>

namespace velmora::common {

inline constexpr std::uint32_t version_note_type = 0x56455253;
inline constexpr char version_note_name[] = "Velmora";
inline constexpr char version_note_section[] = ".note.velmora.version";

struct VersionNote {
    std::uint32_t name_size; // 8: "Velmora" and its NUL
    std::uint32_t descriptor_size; // 16
    std::uint32_t type; // version_note_type
    char name[8];
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t revision;
};
static_assert(sizeof(VersionNote) == 36);

} // namespace velmora::common

#define VELMORA_VERSION_NOTE(major_, minor_, build_, revision_)                                                        \
    [[gnu::used, gnu::section(".note.velmora.version"),                                                                \
        gnu::aligned(4)]] static constexpr ::velmora::common::VersionNote velmora_version_note_record                  \
        = { 8, 16, ::velmora::common::version_note_type, "Velmora", major_, minor_, build_, revision_ }
