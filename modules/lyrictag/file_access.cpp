/*
 * Wraps pread, pwrite and ftruncate so each call either moves the whole range or fails with errno
 * set, retrying after an interruption or a short transfer. A process-wide countdown lets a test
 * make one later write or truncation fail, or report success without writing. Both write paths
 * consume the countdown before touching the descriptor, so writes and truncations count alike.
 * inject_write_fault arms the countdown; take_injected_write_fault disarms it and says whether it
 * fired.
 */
#include "modules/lyrictag/file_access.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace velmora::lyrictag {
namespace {

std::atomic<int> writes_before_fault { 0 }; // 0: no fault planned
std::atomic<WriteFault> planned_fault { WriteFault::Reported };
std::atomic<bool> fault_happened { false };

// The planned fault, when this write is the one it falls on.
bool fault_now(WriteFault& fault)
{
    int left = writes_before_fault.load();
    // Only a positive count is decremented, so concurrent writers each take a distinct step and
    // exactly one of them sees 1. At 0 the count stays put and later writes pass. For example,
    // after inject_write_fault(3, ...) the third write sees left == 1 and takes the fault.
    while (left > 0 && !writes_before_fault.compare_exchange_weak(left, left - 1)) { }
    if (left != 1)
        return false;
    fault = planned_fault.load();
    fault_happened = true;
    return true;
}

} // namespace

bool read_at(int descriptor, std::uint64_t offset, std::span<char> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t got = ::pread(descriptor, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of zero bytes means the end of the file. Setting errno to 0 lets callers tell
            // that case from a real error.
            if (got == 0)
                errno = 0;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool write_at(int descriptor, std::uint64_t offset, std::string_view bytes)
{
    if (WriteFault fault {}; fault_now(fault)) {
        errno = ENOSPC;
        return fault == WriteFault::Silent;
    }
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool truncate_at(int descriptor, std::uint64_t length)
{
    if (WriteFault fault {}; fault_now(fault)) {
        errno = ENOSPC;
        return fault == WriteFault::Silent;
    }
    return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}

void inject_write_fault(int nth, WriteFault fault)
{
    planned_fault = fault;
    fault_happened = false;
    // The count is stored last so that a writer seeing the new count also loads the new fault
    // kind.
    writes_before_fault = nth;
}

bool take_injected_write_fault()
{
    writes_before_fault = 0;
    return fault_happened.exchange(false);
}

} // namespace velmora::lyrictag
