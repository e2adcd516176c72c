// velmora-desktop-entry: writes the desktop entry of an installed Velmora, made by the same
// code AppBinder.so makes the user's entry with, so both list the same types. Run at build time.
//
//   velmora-desktop-entry PROGRAM OUTPUT      PROGRAM: the installed player ("/usr/bin/velmora")

#include "common/file_io.h"
#include "modules/AppBinder/desktop_integration.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-desktop-entry PROGRAM OUTPUT\n");
        return 2;
    }
    velmora::appbinder::DesktopIntegration const integration(argv[1]);
    if (!velmora::common::write_file_atomically(argv[2], integration.desktop_entry())) {
        std::fprintf(stderr, "velmora-desktop-entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
