// The pictures the screens load by name: every name the app's code asks for is in the
// bundle as a whole file of its kind, at the size its drawing code lays it out.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/resources/BundleFiles.h"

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

// Width 0 when the file is missing, is not the kind its name says, or does not decode whole.
Decoded load(const std::string& name) {
    auto data = razoz::test::readWhole(bundlePath(name));
    if (!data) return {};
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") {
        if (data->compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return {};
        return decodePng(*data);
    }
    if (ext == "jpg") {
        if (data->compare(0, 3, "\xff\xd8\xff", 3) != 0) return {};
        return decodeJpeg(*data);
    }
    return {};
}

// Every picture name in Classes/, including those the code puts together ("xx%d.png",
// "tab-%d-%d.png", the guide pages with and without "-I5").
const char* const kNames[] = {
    // navigation bar and its items
    "navigationBg.png", "goBackImage.png", "goBackImage_over.png", "otherImage.png", "otherImage_over.png",
    "show_map.png", "show_map_over.png",
    // tab strip, button bar, small controls, progress
    "tab_line.png", "tab_sj.png", "tab-0-0.png", "tab-0-1.png", "tab-1-0.png", "tab-1-1.png", "tab-2-0.png",
    "tab-2-1.png", "tab-3-0.png", "tab-3-1.png", "drn_separator.png", "check.png", "checked.png",
    "cellRightArrow.png", "LOADING_viewbg.png", "beauty_start_load_1.png", "beauty_start_load_2.png",
    "beauty_start_load_3.png",
    // restaurant rows and headers
    "join.png", "discount.png", "pepsi.png", "xx0.png", "xx1.png", "xx2.png", "xx3.png", "xx4.png", "xx5.png",
    "shop_NearIcon.png", "shop_NearIcon_over.png", "shop_NavIcon.png", "shop_NavIcon_over.png",
    "shop_fashionIcon.png", "shop_fashionIcon_over.png", "shop_SpIcon.png", "shop_SpIcon_over.png",
    // start-up: guide, notice, home, About
    "guide1.jpg", "guide2.jpg", "guide3.jpg", "guide1-I5.jpg", "guide2-I5.jpg", "guide3-I5.jpg", "guideBtn.png",
    "guideBtn-i5.png", "guideBtn_over.png", "guideBtn_over-i5.png", "ios6alert.jpg", "ios6alert_btn.png",
    "ios6alert_btn-highlighted.png", "cover_about.png", "cover_beauty_over.png", "cover_bg_i5.jpg",
    "cover_bg_new.png", "cover_camera_over.png", "cover_check_box.png", "cover_collect.png",
    "cover_collect_over.png", "cover_entry.png", "cover_jingpin.png", "cover_jingpin_over.png", "cover_more.png",
    "cover_panel.png", "cover_pintu_over.png", "cover_sezi.png", "cover_sezi_over.png", "cover_three_normal.png",
    "cover_topic.png", "cover_topic_over.png", "gou.png", "introduction_bg.png", "visitVexa.png",
    "visitVexaClick.png",
    // the editor
    "beauty_top_bar.png", "beauty_bottom_bar.png", "beauty_back.png", "beauty_rotate.png", "beauty_save_share.png",
    "beauty_save_share_over.png", "setting_back_n.png", "setting_back_l.png", "beauty_color.png",
    "beauty_color_over.png", "beauty_decorate.png", "beauty_decorate_over.png", "beauty_frame.png",
    "beauty_frame_over.png", "beauty_minz.png", "beauty_minz_over.png", "beauty_lightdark.png",
    "beauty_lightdark_over.png", "beauty_tiaose.png", "beauty_tiaose_over.png", "beauty_sharpen.png",
    "beauty_sharpen_over.png",
};

TEST(InterfacePictures, EveryNameTheScreensLoadDecodesFromTheBundle) {
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const Decoded picture = load(name);
        EXPECT_GT(picture.width, 0);
        EXPECT_GT(picture.height, 0);
    }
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

}  // namespace
