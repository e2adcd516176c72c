#pragma once
// Cross-process objects by name: a named mutex (a lock file in $XDG_RUNTIME_DIR/velmora, or
// /tmp/velmora-<uid> without it, released when the process dies) and named shared memory (the
// POSIX object "/<name>"). In names, "%" and "/" become %25 and %2F; an empty name, or one
// too long for a file name, is an error. Both RAII.

#include "common/unique_fd.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace velmora::platform {

class NamedMutex {
public:
    // Claims the mutex. existed_before() tells whether another live process already holds it
    // (as a second instance finds it); the object then holds nothing.
    static std::expected<NamedMutex, std::string> create(std::string_view name);
    NamedMutex(NamedMutex&&) noexcept = default;
    NamedMutex& operator=(NamedMutex&&) noexcept = default;

    bool existed_before() const { return m_existed_before; }
    bool owned() const { return m_fd.is_open(); }

private:
    NamedMutex() = default;
    common::UniqueFd m_fd;
    bool m_existed_before { false };
    std::string m_path;
};

class SharedMemory {
public:
    // Opens or creates the named block of size bytes, zero-filled when new.
    static std::expected<SharedMemory, std::string> create(std::string_view name, std::size_t size);
    SharedMemory(SharedMemory&&) noexcept;
    SharedMemory& operator=(SharedMemory&&) noexcept;
    ~SharedMemory(); // unmaps; the name is removed by the creator that made it

    bool existed_before() const { return m_existed_before; }
    std::byte* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    SharedMemory() = default;
    std::byte* m_data { nullptr };
    std::size_t m_size { 0 };
    bool m_existed_before { false };
    std::string m_name;
};

} // namespace velmora::platform
