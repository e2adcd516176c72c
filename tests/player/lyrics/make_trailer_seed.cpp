// Writes a file image that ends in binary lyrics, the seed of the trailer fuzz target.

#include "tests/player/lyrics/trailer_builder.h"

#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    auto layout = velmora::lyrics::testing::sample_trailer();
    layout.audio = std::string(64, 'A');
    layout.timing_tail = "partial";
    std::ofstream(argv[1], std::ios::binary) << velmora::lyrics::testing::build_trailer_file(layout);
    return 0;
}
