#pragma once
// The C interface of tonesig.so, the audio signature library: MD5 or SHA-1 signature texts
// (uppercase hexadecimal, 32 or 40 characters, written without a NUL) of a file or a block of
// memory. Every export returns 1 on success and 0 on failure and leaves the output buffer
// untouched on failure. The library keeps no state; calls may run on any thread.
//
// Refused (result 0): a null pointer, a byte count of 0, an output size of 20 or less or
// smaller than the text it would receive, an algorithm code other than 5 (MD5) or 6 (SHA-1).

extern "C" {

// SHA-1 signature of the whole file.
using GetTonesigFunction = int(char const* path, char* output, int output_size);
// MD5 (5) or SHA-1 (6) signature of the whole file. A file from which no byte can be read has
// no MD5 signature; an empty file's SHA-1 signature is that of the empty message.
using GetTonesig2Function = int(char const* path, int algorithm, char* output, int output_size);
// MD5 signature of a memory block when the code is 5; code 6 yields no signature.
using GetTonesig3Function = int(void const* data, int byte_count, int algorithm, char* output, int output_size);
}

namespace velmora::signature {

enum Algorithm : int {
    AlgorithmMd5 = 5,
    AlgorithmSha1 = 6,
};

// Signature text lengths.
inline constexpr int md5_text_length = 32;
inline constexpr int sha1_text_length = 40;

} // namespace velmora::signature
