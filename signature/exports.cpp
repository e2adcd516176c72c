// The exports of tonesig.so. They forward to velmora::signature, which holds the logic.

#include "signature/signature.h"

// Default visibility keeps the unmangled C names exported even when the library is built with
// hidden symbols by default.
#define TONESIG_EXPORT extern "C" [[gnu::visibility("default")]]

// Each export hands its arguments on unchanged; all checks and the 1 or 0 result live in
// velmora::signature.
TONESIG_EXPORT int GetTonesig(char const* path, char* output, int output_size)
{
    return velmora::signature::get_tonesig(path, output, output_size);
}

TONESIG_EXPORT int GetTonesig2(char const* path, int algorithm, char* output, int output_size)
{
    return velmora::signature::get_tonesig2(path, algorithm, output, output_size);
}

TONESIG_EXPORT int GetTonesig3(void const* data, int byte_count, int algorithm, char* output, int output_size)
{
    return velmora::signature::get_tonesig3(data, byte_count, algorithm, output, output_size);
}
