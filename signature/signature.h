#pragma once
// Signature texts of files and memory blocks, and the logic behind the exports of tonesig.so
// (signature/tonesig.h describes their contract). In-process users such as lyricsd call the
// same functions the exports forward to, so they sign exactly as the player does.

#include "signature/tonesig.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmora::signature {

// Each digest byte as two uppercase hexadecimal digits.
std::string signature_text(std::span<std::uint8_t const> digest);

// The signature of the whole file, or nothing when it cannot be opened or read, or (MD5 only)
// when not one byte could be read from it.
std::optional<std::string> file_signature(char const* path, Algorithm);
// The MD5 signature of a memory block.
std::string memory_md5_signature(std::span<std::uint8_t const>);

int get_tonesig(char const* path, char* output, int output_size);
int get_tonesig2(char const* path, int algorithm, char* output, int output_size);
int get_tonesig3(void const* data, int byte_count, int algorithm, char* output, int output_size);

} // namespace velmora::signature
