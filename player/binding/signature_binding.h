#pragma once
// The audio signature library, tonesig.so: the MD5 signature text of a block of audio data.

#include "player/binding/module_binding.h"

namespace velmora::binding {

class SignatureBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "tonesig.dll";
    static constexpr int algorithm_md5 = 5;

    // GetTonesig3: 1 when the signature text was written into output, 0 otherwise (also
    // for a missing module or export).
    int get_tonesig3(void const* data, int byte_count, int algorithm, char* output, int output_size);
};

} // namespace velmora::binding
