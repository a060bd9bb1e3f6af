// The animated-GIF writer.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "VexaImage/VexaGif.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"

// Frames are encoded one by one into a memory buffer and the file is written only once every frame
// has succeeded; 0 means written, -1 means null or empty input or any failed load, encode or
// write.
int ImageUtil::MakeGif(const std::vector<std::string>* paths, const GifParams* params, const std::string* dest) {
    if (paths == nullptr || params == nullptr || dest == nullptr || paths->empty()) return -1;
    const int screenWidth = params->gif_width, screenHeight = params->gif_height;
    const int frameTime = vexa::checkedInt(params->gif_frame_time);
    std::string data;
    data.reserve(1024);
    const size_t count = paths->size();
    for (size_t i = 0; i < count; ++i) {
        const kit::ImagePtr image = kit::Image::fromFile((*paths)[i]);
        if (!image) {
            // A file without its later frames and trailer is a broken file: write nothing.
            kit::Log::warning("MakeGif: a frame could not be loaded: " + (*paths)[i]);
            return -1;
        }
        vexa::_VexaImage record;
        UIImage2stImage(image, &record);
        if (record.pData == nullptr) return -1;
        // A frame larger than the screen starts at its edge.
        const int left = std::clamp((screenWidth - record.nWidth) / 2, 0, 0xFFFF);
        const int top = std::clamp((screenHeight - record.nHeight) / 2, 0, 0xFFFF);
        size_t length = 0;
        // The two flags mark the first frame and the last.
        unsigned char* bytes =
            vexa::gifEncode(record.pData, 4, left, top, record.nWidth, record.nHeight, screenWidth, screenHeight, 0,
                            false, frameTime, 0, i == 0, i + 1 == count, &length);
        freeStImage(&record);
        if (bytes == nullptr) return -1;
        data.append(reinterpret_cast<const char*>(bytes), length);
        std::free(bytes);
    }
    // Mode 0600 leaves the file readable only by its owner.
    if (!kit::files::writeAtomic(*dest, data, 0600, false)) return -1;
    return 0;
}
