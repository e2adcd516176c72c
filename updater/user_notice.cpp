/*
 * Shows a notice without a desktop: standard error gets the text with a fixed prefix, and the
 * trace gets it too.
 */
#include "updater/user_notice.h"

#include "common/trace.h"

#include <cstdio>

namespace velmora::updater {

void ConsoleNotice::show_message(std::string_view text)
{
    std::fprintf(stderr, "Velmora updater: %.*s\n", static_cast<int>(text.size()), text.data());
    common::trace("%.*s", static_cast<int>(text.size()), text.data());
}

} // namespace velmora::updater
