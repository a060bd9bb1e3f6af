// The pictures the screens load by name: every name the app's code asks for is in the
// bundle as a whole file of its kind, at the size its drawing code lays it out.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/resources/BundleFiles.h"
#include "tests/resources/PictureCoverage.h"

using razoz::test::bundlePath;

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

Decoded decodeJpeg(const std::string& data) {
    Decoded out;
    std::vector<uint8_t> row;
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    error.manager.emit_message = [](j_common_ptr c, int level) {
        if (level < 0) std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    row.resize(static_cast<size_t>(out.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * 4;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < out.width; ++x) {
            dst[x * 4] = row[x * 3];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

Decoded decodePng(const std::string& data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    Decoded out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

// The file the app's loader reads for a name: the 2x form ("name@2x.ext") when there is one.
std::string fileFor(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string twice = name.substr(0, dot) + "@2x" + name.substr(dot);
    return std::filesystem::exists(bundlePath(twice)) ? twice : name;
}

bool isPng(const std::string& data) { return data.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0; }
bool isJpeg(const std::string& data) { return data.compare(0, 3, "\xff\xd8\xff", 3) == 0; }

// Width 0 when the file is missing, is not the kind its name says, or does not decode whole.
// Sizes are pixels, whichever form holds the picture.
Decoded load(const std::string& name) {
    auto data = razoz::test::readWhole(bundlePath(fileFor(name)));
    if (!data) return {};
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") return isPng(*data) ? decodePng(*data) : Decoded{};
    if (ext == "jpg") return isJpeg(*data) ? decodeJpeg(*data) : Decoded{};
    return {};
}

// As the app's loader reads a picture: by what its bytes are, whatever its name says.
Decoded loadByContent(const std::string& name) {
    auto data = razoz::test::readWhole(bundlePath(name));
    if (!data) return {};
    if (isPng(*data)) return decodePng(*data);
    if (isJpeg(*data)) return decodeJpeg(*data);
    return {};
}

razoz::test::Coverage coverageOf(const Decoded& picture) {
    return razoz::test::coverageOf(picture.rgba.data(), picture.rgba.size() / 4);
}

// The app's sources, two folders above the test fixtures.
std::filesystem::path sourceRoot() { return std::filesystem::path(RAZOZ_FIXTURES_DIR).parent_path().parent_path(); }

bool isPictureName(const std::string& s) {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const size_t n = std::strlen(ext);
        if (s.size() >= n && s.compare(s.size() - n, n, ext) == 0) return true;
    }
    return false;
}

// The string literals of one source file (comments and character literals skipped; escapes
// kept as written, which no picture name has).
std::vector<std::string> stringLiterals(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (text[i] == '\'') {
            for (++i; i < n && text[i] != '\''; ++i) {
                if (text[i] == '\\') ++i;
            }
            ++i;
        } else if (text[i] == '"' && i > 0 && text[i - 1] == 'R') {
            const size_t open = text.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const size_t end = text.find(close, open);
            if (end == std::string::npos) break;
            out.push_back(text.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (text[i] == '"') {
            std::string literal;
            for (++i; i < n && text[i] != '"' && text[i] != '\n'; ++i) {
                if (text[i] == '\\' && i + 1 < n) literal += text[i++];
                literal += text[i];
            }
            out.push_back(literal);
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

struct Use {
    std::string name;
    std::string file;  // relative to the source root
};

// Every literal in Classes/ that ends like a picture file, with the file it is in.
std::vector<Use> pictureLiterals() {
    std::vector<Use> uses;
    const auto root = sourceRoot();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Classes")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        auto text = razoz::test::readWhole(entry.path().string());
        if (!text) continue;
        for (std::string& literal : stringLiterals(*text)) {
            if (isPictureName(literal))
                uses.push_back({std::move(literal), std::filesystem::relative(entry.path(), root).string()});
        }
    }
    return uses;
}

// Names put together at run time, by the literal that builds them: printf patterns, and
// a stem's suffix or bare extension with the names the file that holds it makes of them.
// Empty when what the file builds is not a bundle picture (upload and temporary file names,
// share codes, cached downloads).
const std::map<std::string, std::vector<std::string>> kPatterns = {
    {"tab-%d-%d.png",
     {"tab-0-0.png", "tab-0-1.png", "tab-1-0.png", "tab-1-1.png", "tab-2-0.png", "tab-2-1.png", "tab-3-0.png",
      "tab-3-1.png"}},
    // The collage backgrounds (10 and beyond have none) and their thumbnails.
    {"puzzlebgimage_%d.jpg",
     {"puzzlebgimage_0.jpg", "puzzlebgimage_1.jpg", "puzzlebgimage_2.jpg", "puzzlebgimage_3.jpg", "puzzlebgimage_4.jpg",
      "puzzlebgimage_5.jpg", "puzzlebgimage_6.jpg", "puzzlebgimage_7.jpg", "puzzlebgimage_8.jpg", "puzzlebgimage_9.jpg"}},
    {"puzzlebgimage_%dthum.jpg",
     {"puzzlebgimage_0thum.jpg", "puzzlebgimage_1thum.jpg", "puzzlebgimage_2thum.jpg", "puzzlebgimage_3thum.jpg",
      "puzzlebgimage_4thum.jpg", "puzzlebgimage_5thum.jpg", "puzzlebgimage_6thum.jpg", "puzzlebgimage_7thum.jpg",
      "puzzlebgimage_8thum.jpg", "puzzlebgimage_9thum.jpg"}},
};
const std::map<std::string, std::vector<std::string>> kBuiltInFile = {
    {"Classes/restaurant/ShopListViewController.cpp",
     {"xx0.png", "xx1.png", "xx2.png", "xx3.png", "xx4.png", "xx5.png"}},
    {"Classes/shell/RazozAppDelegate.cpp",
     {"guide1.jpg", "guide2.jpg", "guide3.jpg", "guide1-I5.jpg", "guide2-I5.jpg", "guide3-I5.jpg"}},
    {"Classes/CameraNew/OverlayViewController.cpp", {"-.png", "+.png"}},  // whole names that look like suffixes
    {"Classes/widgets/RatingView.cpp", {}},  // its callers' stems are literals of their own
    {"Classes/posting/model/SendStateEngine.cpp", {}},
    {"Classes/HttpOperator/HttpOperatorRequests.cpp", {}},  // upload part names
    {"Classes/posting/DBOper.cpp", {}},  // avatar file names in the avatar folder
    {"Classes/accounts/ModifyPersonalInfoViewController.cpp", {}},  // member pictures on the icon host
    {"Classes/beauty_view/BeautyMainViewController.cpp", {}},
    {"Classes/beauty_view/model/SharePicCode.cpp", {}},
    {"Classes/beauty_view/VirualOpertator.cpp", {}},  // the blur result it deletes from Documents
    {"Classes/beauty_view/beauty_decorate.cpp", {}},  // a statistics key named like its picture
    {"Classes/shell/model/VexaRecommand.cpp", {}},
};

// Names that look like pictures but are not read from the bundle: the editor's looks are
// keyed by the name of their preview ("beauty_*.jpg", the special and animated effects),
// and the editor writes its working files under these names.
bool isNotABundlePicture(const std::string& name) {
    auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    if ((startsWith("beauty_") && endsWith(".jpg")) || startsWith("kandrel_sp_effect_") || startsWith("gif_"))
        return true;
    static const std::set<std::string> kOthers = {"beauty_brannan.png",  // a look key in PNG form
                                                  "beauty_share_save_image_ajsdhksdf.png", "pre_sourceImage.png",
                                                  "img.jpg",  // the quick share's uploaded file name
                                                  "current_frameImage.png",
                                                  "Photo.png"};  // the mailed photo's attachment name
    return kOthers.count(name) > 0;
}

// Every name the screens can ask the bundle for, with where it comes from; fails the test
// for a literal built into a name this table does not know how to expand.
std::map<std::string, std::string> namesInUse() {
    std::map<std::string, std::string> names;
    for (const Use& use : pictureLiterals()) {
        const bool bare = !std::isalnum(static_cast<unsigned char>(use.name[0]));
        if (use.name.find('%') != std::string::npos) {
            auto it = kPatterns.find(use.name);
            EXPECT_NE(it, kPatterns.end()) << "a pattern the test cannot expand: " << use.name << " in " << use.file;
            if (it != kPatterns.end())
                for (const std::string& name : it->second) names.emplace(name, use.file);
        } else if (bare) {
            auto it = kBuiltInFile.find(use.file);
            EXPECT_NE(it, kBuiltInFile.end())
                << "names built with \"" << use.name << "\" in " << use.file << ": list what it makes";
            if (it != kBuiltInFile.end())
                for (const std::string& name : it->second) names.emplace(name, use.file);
        } else if (!isNotABundlePicture(use.name)) {
            names.emplace(use.name, use.file);
        }
    }
    return names;
}

TEST(InterfacePictures, EveryNameTheScreensLoadDecodesFromTheBundle) {
    const auto names = namesInUse();
    // The scan itself found the sources: the bar, the catalogue's pin and a built tab.
    for (const char* known : {"navigationBg.png", "pin-vexa.png", "tab-3-1.png", "guide2-I5.jpg"})
        EXPECT_EQ(names.count(known), 1u) << known;
    for (const auto& [name, file] : names) {
        SCOPED_TRACE(name + " (" + file + ")");
        const Decoded picture = load(name);
        EXPECT_GT(picture.width, 0);
        EXPECT_GT(picture.height, 0);
    }
}

TEST(InterfacePictures, SourceScanReadsLiteralsNotCommentsOrCharacters) {
    const auto literals = stringLiterals(
        "// \"commented.png\"\n"
        "/* \"block.png\" */ char q = '\"'; auto a = \"one.png\";\n"
        "auto b = std::string(x) + (f ? \"-I5.jpg\" : \".jpg\"); auto c = \"say \\\"hi\\\"\";\n"
        "auto r = R\"x(raw.png)x\";");
    const std::vector<std::string> expected = {"one.png", "-I5.jpg", ".jpg", "say \\\"hi\\\"", "raw.png"};
    EXPECT_EQ(literals, expected);
}

TEST(InterfacePictures, SizesMatchHowTheyAreLaidOut) {
    struct Case {
        const char* name;
        int width, height;
    };
    // Pixels; pictures the code shows at half their size are twice the points.
    const Case cases[] = {
        {"navigationBg.png", 320, 44},                                   // stretched bar, one bar high
        {"goBackImage.png", 100, 60},    {"goBackImage_over.png", 100, 60},  // half: 50 x 30
        {"show_map.png", 100, 60},       {"show_map_over.png", 100, 60},
        {"tab_line.png", 1, 40},         {"tab_sj.png", 16, 16},
        {"drn_separator.png", 2, 80},                                    // half: 1 x 40, the title band
        {"check.png", 20, 20},           {"checked.png", 20, 20},        // the row's 20 x 20 box
        {"LOADING_viewbg.png", 87, 87},
        {"join.png", 40, 17},                                            // the detail header's frame
        {"xx0.png", 156, 30},            {"xx5.png", 156, 30},           // half: the 78 x 15 star view
        {"ios6alert.jpg", 320, 480},     {"ios6alert_btn.png", 147, 38},
        {"ios6alert_btn-highlighted.png", 147, 38},
        {"beauty_top_bar.png", 320, 44},  {"beauty_bottom_bar.png", 320, 55},  // the editor's bars
        {"beauty_back.png", 50, 44},      {"beauty_rotate.png", 50, 44},       // their buttons' frames
        {"beauty_save_share.png", 80, 30}, {"beauty_save_share_over.png", 80, 30},
        {"beauty_color.png", 60, 55},     {"beauty_sharpen_over.png", 60, 55},  // the tool buttons
        {"pin-vexa.png", 28, 40},                                        // the pin view takes its size
        {"collection_dial.png", 60, 60}, {"collection_add_over.png", 60, 60},  // half: 30 x 30 buttons
        {"near-mapview-detail.png", 50, 50},                             // half: the card's 25 x 25 button
        {"mapFrontView.png", 320, 426},  {"beauty_decorate_bottom.png", 320, 44},  // the position form
        {"jingya.png", 70, 70},          {"cellRight.png", 26, 26},      // half: 35 x 35 and 13 x 13
        {"searchOneCellBg.jpg", 320, 44},                                // one heading row
        {"detail_cell_cover.png", 304, 308},  // half from (-1, -2): just around the 150 x 150 photo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded picture = load(c.name);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
    // Badges sit on the name's line and share one height; frames of one animation one size.
    for (const char* name : {"discount.png", "pepsi.png"}) EXPECT_EQ(load(name).height, 17) << name;
    const Decoded first = load("beauty_start_load_1.png");
    for (const char* name : {"beauty_start_load_2.png", "beauty_start_load_3.png"}) {
        const Decoded frame = load(name);
        EXPECT_EQ(frame.width, first.width) << name;
        EXPECT_EQ(frame.height, first.height) << name;
    }
}

TEST(InterfacePictures, BarItemsSizedByTheirPictureFitTheBar) {
    // These items take their picture's size: drawn at 2x and loaded as such, they sit on the
    // 44-point bar at the point size of a bar button; read at one pixel a point they would not.
    const struct {
        const char* name;
        int pointWidth, pointHeight;
    } cases[] = {
        {"goBackImg.png", 50, 30}, {"btn-back.png", 50, 30}, {"btn-list.png", 50, 30},
        {"otherImage.png", 80, 30}, {"otherImage_over.png", 80, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(fileFor(c.name), c.name) << "the 2x form";
        const Decoded picture = load(c.name);
        EXPECT_EQ(picture.width, c.pointWidth * 2);
        EXPECT_EQ(picture.height, c.pointHeight * 2);
    }
}

TEST(InterfacePictures, BuiltInStickersAreDrawingsOnAClearGround) {
    // The decoration tool lays the full picture over the photo: what is not the sticker must
    // let the photo through, and the sticker must be a drawing, not a flat tile.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(RAZOZ_TEST_BUNDLE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("big_beauty_", 0) == 0) names.push_back(name);
    }
    EXPECT_EQ(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Decoded sticker = loadByContent(name);
        ASSERT_EQ(sticker.width, 160);
        ASSERT_EQ(sticker.height, 160);
        for (const auto& [x, y] : {std::pair{0, 0}, {159, 0}, {0, 159}, {159, 159}}) EXPECT_EQ(sticker.at(x, y)[3], 0);
        const razoz::test::Coverage c = coverageOf(sticker);
        EXPECT_GT(c.clear, 0.2);
        EXPECT_GT(c.drawn, 0.01);
        EXPECT_GT(c.colours, 16u);
    }
}

TEST(InterfacePictures, BuiltInFramesBorderThePhotoAndLeaveItsMiddleClear) {
    for (const char* key : {"beauty_frame_sekuai1", "beauty_frame_sekuai10", "beauty_frame_huawen3",
                            "beauty_frame_quxian10", "beauty_frameOfDish", "beauty_frameOfJapen"}) {
        for (const char* form : {"11", "34", "916", "b"}) {
            const std::string name = std::string(form) + key + ".png";
            SCOPED_TRACE(name);
            const Decoded frame = load(name);
            ASSERT_GT(frame.width, 100);
            EXPECT_EQ(frame.at(frame.width / 2, frame.height / 2)[3], 0);
            EXPECT_EQ(frame.at(frame.width / 3, frame.height * 2 / 3)[3], 0);
            EXPECT_GT(frame.at(1, frame.height / 2)[3], 200);
            EXPECT_GT(frame.at(frame.width / 2, frame.height - 2)[3], 200);
        }
    }
}

TEST(InterfacePictures, StarLevelFillsThatManyStarsFromTheLeft) {
    for (int level = 0; level <= 5; ++level) {
        const std::string name = "xx" + std::to_string(level) + ".png";
        SCOPED_TRACE(name);
        const Decoded stars = load(name);
        ASSERT_EQ(stars.width, 156);
        // The middle of each of the five stars: warm and strong when filled, pale when not.
        for (int i = 0; i < 5; ++i) {
            const uint8_t* p = stars.at(15 + i * 31, 16);
            const bool filled = p[3] > 200 && p[0] > 200 && p[2] < 100;
            const bool empty = p[3] > 200 && p[2] > 150;
            EXPECT_EQ(filled, i < level) << "star " << i;
            EXPECT_EQ(empty, i >= level) << "star " << i;
        }
    }
}

// The mean colour of the pixels whose centres lie in [x0, x1) x [y0, y1).
std::array<double, 3> meanOf(const Decoded& p, double x0, double y0, double x1, double y1) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = int(std::ceil(y0 - 0.5)); y + 0.5 < y1; ++y)
        for (int x = int(std::ceil(x0 - 0.5)); x + 0.5 < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += p.at(x, y)[c];
    for (double& v : sum) v /= std::max(n, 1);
    return sum;
}

// How far a swatch is from the middle of a background made as small: the largest difference
// of one channel's mean over a 5 x 5 grid of blocks.
double swatchDistance(const Decoded& swatch, const Decoded& background) {
    constexpr int kGrid = 5;
    const double k = double(background.width) / swatch.width;
    const double top = (background.height - swatch.height * k) / 2;
    const double bw = double(swatch.width) / kGrid, bh = double(swatch.height) / kGrid;
    double worst = 0;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const auto small = meanOf(swatch, j * bw, i * bh, (j + 1) * bw, (i + 1) * bh);
            const auto big = meanOf(background, j * bw * k, top + i * bh * k, (j + 1) * bw * k, top + (i + 1) * bh * k);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(small[c] - big[c]));
        }
    return worst;
}

TEST(InterfacePictures, EachCollageSwatchIsItsBackgroundMadeSmall) {
    // The collage's background strip shows swatch n and lays background n under the collage:
    // the swatch must look like that background, and more like it than like any other.
    constexpr int kBackgrounds = 10;
    std::vector<Decoded> backgrounds;
    for (int n = 0; n < kBackgrounds; ++n) {
        backgrounds.push_back(load("puzzlebgimage_" + std::to_string(n) + ".jpg"));
        ASSERT_EQ(backgrounds.back().width, 480) << n;
        ASSERT_EQ(backgrounds.back().height, 640) << n;
    }
    for (int n = 0; n < kBackgrounds; ++n) {
        SCOPED_TRACE("swatch " + std::to_string(n));
        const Decoded swatch = load("puzzlebgimage_" + std::to_string(n) + "thum.jpg");
        ASSERT_EQ(swatch.width, 100);
        ASSERT_EQ(swatch.height, 100);
        const double own = swatchDistance(swatch, backgrounds[size_t(n)]);
        EXPECT_LT(own, 8);
        for (int other = 0; other < kBackgrounds; ++other) {
            if (other == n) continue;
            EXPECT_GT(swatchDistance(swatch, backgrounds[size_t(other)]), own) << "background " << other;
        }
    }
}

// A face's mouth: the dark strokes below the eyes (rows 31 down), as the mean height of the
// ink in each column. `bend` is how far its middle lies below its ends (a smile is positive).
struct Mouth {
    int width = 0;
    double bend = 0;
};

std::optional<Mouth> mouthOf(const Decoded& face) {
    std::vector<double> heights;  // one a column that has ink, left to right
    for (int x = 0; x < face.width; ++x) {
        double sum = 0;
        int n = 0;
        for (int y = 31; y < face.height; ++y) {
            const uint8_t* p = face.at(x, y);
            if (p[3] > 200 && p[0] + p[1] + p[2] < 260) sum += y, ++n;
        }
        if (n > 0) heights.push_back(sum / n);
    }
    if (heights.size() < 10) return std::nullopt;
    const size_t n = heights.size();
    const double ends = (heights[0] + heights[1] + heights[n - 2] + heights[n - 1]) / 4;
    const double middle = (heights[n / 2 - 1] + heights[n / 2] + heights[(n + 1) / 2]) / 3;
    return Mouth{int(n), middle - ends};
}

TEST(InterfacePictures, TasteFacesShowTheVerdictTheirWordsSay) {
    // The taste card lists each face beside its words by position, so a face must say those
    // words, whatever its name: from a broad smile to a deep frown, each worse than the last.
    const struct {
        const char* name;
        const char* words;
        double minBend, maxBend;
    } faces[] = {
        {"face-delicious.png", "味道很好", 3, 20},
        {"face-good.png", "味道一般", -1.5, 1.5},
        {"face-normal.png", "令人失望", -4.6, -2},
        {"face-disappointed.png", "实在难吃", -20, -4.6},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(std::string(f.name) + " " + f.words);
        const Decoded face = load(f.name);
        ASSERT_EQ(face.width, 60);
        const auto mouth = mouthOf(face);
        ASSERT_TRUE(mouth) << "no mouth drawn";
        EXPECT_GE(mouth->width, 20);
        EXPECT_GT(mouth->bend, f.minBend);
        EXPECT_LT(mouth->bend, f.maxBend);
    }
}

TEST(InterfacePictures, TheBarAndTheNoticeAreOpaque) {
    // A see-through bar would show the content scrolling under it; the notice covers the screen.
    for (const char* name : {"navigationBg.png", "ios6alert.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded picture = load(name);
        ASSERT_GT(picture.width, 0);
        size_t clear = 0;
        for (size_t i = 3; i < picture.rgba.size(); i += 4) clear += picture.rgba[i] < 255;
        EXPECT_EQ(clear, 0u);
    }
}

TEST(InterfacePictures, OverlaysLeaveWhatTheyCoverVisible) {
    // The position form's overlay shows the map but for the pin, whose point is the centre the
    // form submits; the photo cover leaves the photo clear.
    const Decoded front = load("mapFrontView.png");
    ASSERT_EQ(front.width, 320);
    EXPECT_EQ(front.at(10, 10)[3], 0);
    EXPECT_EQ(front.at(310, 415)[3], 0);
    EXPECT_EQ(front.at(80, 213)[3], 0);
    EXPECT_GT(front.at(160, 208)[3], 200);  // just above the point
    EXPECT_GT(front.at(160, 183)[3], 200);  // the head
    const Decoded cover = load("detail_cell_cover.png");
    ASSERT_EQ(cover.width, 304);
    for (const auto& [x, y] : {std::pair{152, 154}, {40, 40}, {260, 270}}) {
        EXPECT_EQ(cover.at(x, y)[3], 0) << x << "," << y;
    }
    EXPECT_GT(cover.at(4, 154)[3], 0);  // the frame along the photo's left edge
}

}  // namespace
