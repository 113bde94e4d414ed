// Command line of the content packer; see packer.h for what it writes.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/packer/packer.h"

// Picks the mode from the first argument and its argument count. Exits with 0 on success, 1 when
// the packer reports an error and 2 with the usage text when the mode or count doesn't fit, which
// includes a call with no arguments.
int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    std::string error;
    bool ok;
    if (mode == "pack" && argc >= 4) {
        // Arguments from the fifth on are extra roots. With exactly four, both pointers are equal
        // and the list is empty.
        std::vector<std::filesystem::path> extra(argv + 4, argv + argc);
        ok = packer::PackContent(argv[2], argv[3], &error, extra);
    } else if (mode == "placeholders" && argc == 3) {
        ok = packer::WritePlaceholders(argv[2], &error);
    } else if (mode == "picture" && argc == 8) {
        ok = packer::WritePicture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6],
                                  argv[7], &error);
    } else if (mode == "tone" && argc == 5) {
        ok = packer::WriteTone(argv[2], std::strtof(argv[3], nullptr),
                               std::strtof(argv[4], nullptr), &error);
    } else {
        std::fprintf(stderr,
                     "usage: packer pack CONTENT_DIR OUT_DIR [EXTRA_ROOT...]\n"
                     "       packer placeholders CONTENT_DIR\n"
                     "       packer picture FILE.png WIDTH HEIGHT frame|rounded|disc RRGGBB LABEL\n"
                     "       packer tone FILE.wav SECONDS HZ\n");
        return 2;
    }
    // Each branch that gets here has set ok, since the usage branch returns first.
    if (!ok) {
        std::fprintf(stderr, "packer: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
