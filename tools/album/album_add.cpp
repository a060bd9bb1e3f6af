// Adds pictures to the photo album of the app home in $RAZOZ_HOME, as the platform's
// album would hold them.
//
//   razoz-album-add PICTURE...
#include <cstdio>

#include "kit/foundation/Files.h"
#include "kit/media/PhotoAlbum.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: razoz-album-add PICTURE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        auto data = kit::files::read(argv[i]);
        auto asset = data ? kit::PhotoAlbum::shared().saveImageData(*data) : std::nullopt;
        if (!asset) {
            std::fprintf(stderr, "razoz-album-add: %s was not added\n", argv[i]);
            ++failed;
            continue;
        }
        std::printf("%s -> %s\n", argv[i], asset->url.c_str());
    }
    return failed ? 1 : 0;
}
