/*
 * Gives TagLib an IOStream over a POSIX descriptor. Reads use pread at the stream's own position,
 * and every write goes through write(), which records the first failure in m_failure and refuses
 * all writes after it. TagLib edits through readBlock, writeBlock, insert, removeBlock, seek and
 * truncate; insert and removeBlock shift the file's tail in place with shift_rest before any new
 * bytes are written. TagLib's write calls return nothing, so the failure is kept on the stream for
 * the caller.
 */
#include "modules/lyrictag/checked_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmora::lyrictag {
namespace {

// The buffer size shift_rest moves at a time, 64 KiB.
constexpr std::uint64_t block_size = 1 << 16;

// A view over the vector's bytes without copying; valid only while data lives unchanged.
std::string_view bytes_of(TagLib::ByteVector const& data)
{
    return { data.data(), data.size() };
}

} // namespace

CheckedStream::CheckedStream(std::string name, int descriptor, bool writable)
    : m_name(std::move(name))
    , m_file(descriptor)
    , m_writable(writable)
{ }

std::expected<std::unique_ptr<CheckedStream>, std::string> CheckedStream::open(
    std::filesystem::path const& path, bool writable)
{
    // O_NONBLOCK: a FIFO under a song's name does not wait for a writer.
    int descriptor = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::unexpected(path.string() + ": " + std::strerror(errno));
    return std::unique_ptr<CheckedStream>(new CheckedStream(path.string(), descriptor, writable));
}

long CheckedStream::length()
{
    // fstat on every call follows writes and truncation as they happen; a failing fstat reports 0,
    // after which readBlock returns empty blocks.
    struct stat status { };
    if (::fstat(m_file.get(), &status) != 0)
        return 0;
    return static_cast<long>(status.st_size);
}

TagLib::ByteVector CheckedStream::readBlock(unsigned long length)
{
    // A length read from a damaged header may be huge: never allocate past the file's end.
    auto const size = static_cast<std::uint64_t>(this->length());
    // At or past the end the block is empty; with size 1000, position 900 and length 4096, only
    // 100 bytes are read.
    std::uint64_t const wanted = m_position < size ? std::min<std::uint64_t>(length, size - m_position) : 0;
    TagLib::ByteVector block(static_cast<unsigned>(wanted), '\0');
    std::size_t done = 0;
    while (done < wanted) {
        ssize_t got = ::pread(m_file.get(), block.data() + done, wanted - done, static_cast<off_t>(m_position + done));
        // An interrupted read is retried rather than cut short.
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or an error stops the loop, and the block shrinks to what was actually read.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    block.resize(static_cast<unsigned>(done));
    // The position moves by the bytes read, not by the length asked for.
    m_position += done;
    return block;
}

bool CheckedStream::write(std::uint64_t offset, std::string_view bytes)
{
    // Once a failure is recorded, later writes are refused, so the first reason is the one kept.
    if (m_failure)
        return false;
    if (!m_writable) {
        m_failure = m_name + ": opened for reading only";
        return false;
    }
    if (!write_at(m_file.get(), offset, bytes)) {
        m_failure = "writing " + m_name + " at " + std::to_string(offset) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CheckedStream::writeBlock(TagLib::ByteVector const& data)
{
    // On failure the position stays, and the reason is in m_failure.
    if (write(m_position, bytes_of(data)))
        m_position += data.size();
}

// Moves the bytes from from to the end by distance, forward for positive and back for negative,
// and shortens the file after a move back.
bool CheckedStream::shift_rest(std::uint64_t from, std::int64_t distance)
{
    auto const size = static_cast<std::uint64_t>(length());
    std::string block(block_size, '\0');
    auto move = [&](std::uint64_t at, std::uint64_t count) {
        std::span<char> part(block.data(), count);
        if (!read_at(m_file.get(), at, part)) {
            m_failure = "reading " + m_name + " at " + std::to_string(at) + ": " + std::strerror(errno);
            return false;
        }
        return write(at + static_cast<std::uint64_t>(distance), std::string_view(part.data(), part.size()));
    };
    if (distance >= 0) {
        // Growing: from the end backwards, so that nothing is overwritten before it is moved.
        for (std::uint64_t end = size; distance > 0 && end > from;) {
            std::uint64_t count = std::min(block_size, end - from);
            end -= count;
            if (!move(end, count))
                return false;
        }
        return true;
    }
    auto const removed = static_cast<std::uint64_t>(-distance);
    // Moving back goes forwards from the start, because each block's target lies below bytes
    // already moved.
    for (std::uint64_t at = from; at < size;) {
        std::uint64_t count = std::min(block_size, size - at);
        if (!move(at, count))
            return false;
        at += count;
    }
    // What is removed may reach past the end; the file then ends where the removal starts.
    auto const start = from - removed;
    // For size 1000, from 600 and 100 removed, the start is 500 and the new end 500+400 = 900. For
    // from 1100 with 100 removed, min(1000, 1000) plus nothing gives 1000.
    auto const end = std::min(start, size) + (size > from ? size - from : 0);
    if (!truncate_at(m_file.get(), end)) {
        m_failure = "shortening " + m_name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CheckedStream::insert(TagLib::ByteVector const& data, unsigned long start, unsigned long replace)
{
    // Replacing 10 bytes with 25 gives grow = 15: the tail after the replaced bytes moves 15
    // forward, then the 25 bytes are written at start.
    auto const grow = static_cast<std::int64_t>(data.size()) - static_cast<std::int64_t>(replace);
    // After a failure nothing is shifted or written, so the file is not disturbed further.
    if (m_failure || !shift_rest(std::uint64_t { start } + replace, grow))
        return;
    // The position ends just after the inserted data, but only when the write succeeded.
    if (write(start, bytes_of(data)))
        m_position = std::uint64_t { start } + data.size();
}

void CheckedStream::removeBlock(unsigned long start, unsigned long length)
{
    // The position is left as it was, even when it now lies past the shortened end.
    if (!m_failure)
        shift_rest(std::uint64_t { start } + length, -static_cast<std::int64_t>(length));
}

void CheckedStream::seek(long offset, Position from)
{
    // Beginning uses base 0, Current the stream's position, and End the file's present length.
    long base = 0;
    if (from == Current)
        base = static_cast<long>(m_position);
    else if (from == End)
        base = length();
    // As with fseek, a position before the start is refused and the position stays.
    if (offset >= -base)
        m_position = static_cast<std::uint64_t>(base + offset);
}

void CheckedStream::truncate(long length)
{
    // A negative length is ignored without recording a failure.
    if (m_failure || length < 0)
        return;
    if (!truncate_at(m_file.get(), static_cast<std::uint64_t>(length)))
        m_failure = "shortening " + m_name + ": " + std::strerror(errno);
}

} // namespace velmora::lyrictag
