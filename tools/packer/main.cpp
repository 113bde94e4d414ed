// Command line of the content packer; see packer.h for what it writes.

#include <cstdio>
#include <string>
#include <string_view>

#include "packer.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    std::string error;
    bool ok;
    if (mode == "pack" && argc == 4) {
        ok = packer::PackContent(argv[2], argv[3], &error);
    } else if (mode == "placeholders" && argc == 3) {
        ok = packer::WritePlaceholders(argv[2], &error);
    } else {
        std::fprintf(stderr,
                     "usage: packer pack CONTENT_DIR OUT_DIR\n"
                     "       packer placeholders CONTENT_DIR\n");
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "packer: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
