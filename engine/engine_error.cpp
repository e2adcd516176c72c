/*
 * Turns engine errors into their sentences and export codes back into errors. Both switches are
 * expanded from the same error list, so every table entry gets a case in each.
 */
#include "engine/engine_error.h"

namespace velmora::engine {

std::string_view describe(EngineError error)
{
    switch (error) {
#define VELMORA_ENGINE_ERROR_CASE(name, number, text)                                                                  \
    case EngineError::name:                                                                                            \
        return text;
        VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_CASE)
#undef VELMORA_ENGINE_ERROR_CASE
    }
    // Reached only for a value that is no enumerator, such as an unlisted int cast to EngineError.
    return "unknown engine error";
}

bool error_from_code(int code, EngineError& error)
{
    // Codes above -925 carry no engine error; -927 gives number 2 (FileOpen), and -925 itself
    // gives None.
    if (code > -925)
        return false;
    int number = -925 - code;
    switch (number) {
#define VELMORA_ENGINE_ERROR_NUMBER(name, value, text)                                                                 \
    case value:                                                                                                        \
        error = EngineError::name;                                                                                     \
        return true;
        VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_NUMBER)
#undef VELMORA_ENGINE_ERROR_NUMBER
    }
    // A number past the table, such as -1000 giving 75, matches no case and leaves error
    // untouched.
    return false;
}

} // namespace velmora::engine
