/*
 * Wraps the signature library's GetTonesig3 export, folding any nonzero answer to 1, and zero or a
 * missing export to 0.
 */
#include "player/binding/signature_binding.h"

namespace velmora::binding {

int SignatureBinding::get_tonesig3(void const* data, int byte_count, int algorithm, char* output, int output_size)
{
    using GetTonesig3Function = int(void const*, int, int, char*, int);
    return call<GetTonesig3Function>("GetTonesig3", 0, data, byte_count, algorithm, output, output_size) != 0 ? 1 : 0;
}

} // namespace velmora::binding
