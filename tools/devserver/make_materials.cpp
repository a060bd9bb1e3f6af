// Build step: makes the material host's catalogues and pictures of razoz-devserver.
//   razoz-devserver-materials --out DIR
#include <cstdio>
#include <string>

#include "tools/devserver/MaterialGenerator.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: razoz-devserver-materials --out DIR\n");
        return 64;
    }
    std::string error;
    if (!razoz::devserver::generateMaterials(argv[2], &error)) {
        std::fprintf(stderr, "razoz-devserver-materials: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
