#include "signature/signature.h"

#include "common/unique_fd.h"
#include "signature/md5.h"
#include "signature/sha1.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora::signature {
namespace {

// Large reads keep the digest, not the system calls, the bottleneck; the block size is not
// visible in the result.
constexpr std::size_t read_block_size = std::size_t { 256 } * 1024;

class FileReader {
public:
    // Only regular files are read: a FIFO or a device could keep the caller waiting for ever.
    explicit FileReader(char const* path)
        : m_descriptor(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat status { };
        if (m_descriptor.is_open() && (::fstat(m_descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)))
            m_descriptor.reset();
    }

    bool is_open() const { return m_descriptor.is_open(); }

    // Calls consume(span) for every block until the end of the file; false on a read error.
    template<typename Consume> bool read_all(Consume&& consume)
    {
        std::vector<std::uint8_t> buffer(read_block_size);
        for (;;) {
            ssize_t const count = ::read(m_descriptor.get(), buffer.data(), buffer.size());
            if (count == 0)
                return true;
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            consume(std::span<std::uint8_t const>(buffer.data(), static_cast<std::size_t>(count)));
        }
    }

private:
    common::UniqueFd m_descriptor;
};

bool is_algorithm(int code)
{
    return code == AlgorithmMd5 || code == AlgorithmSha1;
}

int text_length(int algorithm)
{
    return algorithm == AlgorithmMd5 ? md5_text_length : sha1_text_length;
}

// The common refusals; the text must also fit the caller's buffer.
bool acceptable_output(char const* output, int output_size, int algorithm)
{
    return output != nullptr && output_size > 20 && output_size >= text_length(algorithm);
}

int deliver(std::optional<std::string> const& text, char* output)
{
    if (!text || text->empty())
        return 0;
    std::copy_n(text->data(), text->size(), output); // the protocol's text has no NUL
    return 1;
}

} // namespace

std::string signature_text(std::span<std::uint8_t const> digest)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::optional<std::string> file_signature(char const* path, Algorithm algorithm)
{
    FileReader file(path);
    if (!file.is_open())
        return std::nullopt;
    if (algorithm == AlgorithmMd5) {
        Md5 md5;
        std::size_t total = 0;
        if (!file.read_all([&](auto block) { md5.update(block), total += block.size(); }) || total == 0)
            return std::nullopt;
        return signature_text(md5.finish());
    }
    Sha1 sha1;
    if (!file.read_all([&](auto block) { sha1.update(block); }))
        return std::nullopt;
    return signature_text(sha1.finish());
}

std::string memory_md5_signature(std::span<std::uint8_t const> data)
{
    Md5 md5;
    md5.update(data);
    return signature_text(md5.finish());
}

int get_tonesig(char const* path, char* output, int output_size)
{
    if (path == nullptr || !acceptable_output(output, output_size, AlgorithmSha1))
        return 0;
    return deliver(file_signature(path, AlgorithmSha1), output);
}

int get_tonesig2(char const* path, int algorithm, char* output, int output_size)
{
    if (path == nullptr || !is_algorithm(algorithm) || !acceptable_output(output, output_size, algorithm))
        return 0;
    return deliver(file_signature(path, static_cast<Algorithm>(algorithm)), output);
}

int get_tonesig3(void const* data, int byte_count, int algorithm, char* output, int output_size)
{
    if (data == nullptr || byte_count <= 0 || !is_algorithm(algorithm)
        || !acceptable_output(output, output_size, algorithm))
        return 0;
    // Memory blocks are signed with MD5 only; SHA-1 of a block has never been offered.
    if (algorithm != AlgorithmMd5)
        return 0;
    auto const* bytes = static_cast<std::uint8_t const*>(data);
    return deliver(memory_md5_signature({ bytes, static_cast<std::size_t>(byte_count) }), output);
}

} // namespace velmora::signature
