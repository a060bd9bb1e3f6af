// Writes the fuzz targets' seed inputs into <root>/<target>/: pictures from kit's encoders,
// feed replies from the demo service's reply builders over a small catalogue, JSON from kit's
// writers, and a few URL and post texts. Run it when a format changes and commit the result:
//   cmake --build build --target fuzz_make_seeds && build/fuzz_make_seeds tests/fuzz/corpus
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Classes/restaurant/Restaurant.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/net/UrlEncoding.h"
#include "tools/devserver/CatalogueService.h"

namespace {

using namespace razoz::devserver;

std::string root;
int written = 0;

void put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = kit::files::join(root, target);
    if (!kit::files::makeDirectories(dir) || !kit::files::writeAtomic(kit::files::join(dir, name), bytes, 0644, false)) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
    ++written;
}

// ---- pictures

// Straight RGBA: a red left half, a blue right half, a green bottom row; alpha as given.
kit::ImagePtr stripes(int w, int h, uint8_t alpha) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = y == h - 1 ? 0 : (x < w / 2 ? 255 : 0);
            p[1] = y == h - 1 ? 255 : 0;
            p[2] = y != h - 1 && x >= w / 2 ? 255 : 0;
            p[3] = alpha;
        }
    kit::PixelFormat f;
    f.alpha = kit::AlphaInfo::Last;
    return kit::Image::create(w, h, f, std::move(px));
}

// An APP1 Exif block (big-endian TIFF) carrying only the orientation tag.
std::string withExifOrientation(const std::string& jpeg, int orientation) {
    std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                       std::string("\x01\x12\0\x03\0\0\0\x01", 8) + std::string(1, '\0') + char(orientation) +
                       std::string(2, '\0') + std::string(4, '\0');
    std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t len = body.size() + 2;
    return jpeg.substr(0, 2) + std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + body + jpeg.substr(2);
}

struct GifWriter {
    std::string out;
    static int write(GifFileType* gif, const GifByteType* data, int len) {
        static_cast<GifWriter*>(gif->UserData)->out.append(reinterpret_cast<const char*>(data), len);
        return len;
    }
};

// kit writes no GIF: giflib's writer makes a 4 x 4 one with two frames (the second interlaced,
// a transparent index, disposed to the background) or one frame.
std::string gif(bool animated) {
    GifWriter writer;
    int error = 0;
    GifFileType* g = EGifOpen(&writer, GifWriter::write, &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(g, animated);
    EGifPutScreenDesc(g, 4, 4, 2, 0, map);
    auto frame = [&](int disposal, int transparent, bool interlaced, GifByteType index) {
        if (animated) {
            GraphicsControlBlock gcb{disposal, false, 10, transparent};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(g, 0, 0, 4, 4, interlaced, nullptr);
        for (int y = 0; y < 4; ++y) {
            std::vector<GifByteType> row{index, GifByteType((index + y) % 4), 3, GifByteType(y % 4)};
            EGifPutLine(g, row.data(), 4);
        }
    };
    frame(DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, false, 0);
    if (animated) frame(DISPOSE_BACKGROUND, 3, true, 1);
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return writer.out;
}

void pictures() {
    const auto opaque = stripes(8, 6, 255), translucent = stripes(5, 3, 128);
    put("image_decode", "stripes.png", *opaque->pngData());
    put("image_decode", "translucent.png", *translucent->pngData());
    const std::string jpeg = *opaque->jpegData(0.8);
    put("image_decode", "stripes.jpg", jpeg);
    put("image_decode", "stripes-low.jpg", *stripes(16, 9, 255)->jpegData(0.1));
    put("image_decode", "rotated.jpg", withExifOrientation(jpeg, 6));
    put("image_decode", "still.gif", gif(false));
    put("image_decode", "animated.gif", gif(true));
}

// ---- feed replies

DemoData catalogue() {
    DemoData d;
    d.cities = {{"101029", "广州", 23.13, 113.26, true}, {"101010", "北京", 39.9, 116.4, false}};
    d.districts = {{"101029001", "天河区", "101029"}, {"101029002", "荔湾区", "101029"}};
    d.areas = {{"101029001006", "体育西路", "101029001"}, {"101029002001", "上下九", "101029002"}};
    d.cuisines = {{"7", "粤菜"}};
    DemoRestaurant a;
    a.id = "30001";
    a.city = "101029";
    a.placeKey = "101029001006";
    a.cuisineId = "7";
    a.latitude = 23.135;
    a.longitude = 113.32;
    a.title = "老广早茶&amp;点心 <旗舰店>";
    a.address = "广州市天河区体育西路";
    a.average = "68";
    a.star = "4";
    a.tel = "020-12345678";
    a.intro = "早茶\t\"虾饺\"";
    DemoRestaurant b = a;
    b.id = "30002";
    b.placeKey = "101029002001";
    b.title = "陶陶居·酒家 &#x1F375;";
    b.address = "荔湾区第十甫路";
    b.coupons = {{"1", "八折", "全单八折", "1", "0", "0"}};
    d.restaurants = {a, b};
    return d;
}

void feeds() {
    const CatalogueService service(catalogue());
    const std::string m = CatalogueService::kMobileApi, f = CatalogueService::kFoodIphone;
    auto reply = [&](const std::string& target) { return service.get(target).body; };
    const std::string restaurants = reply(m + "search.php?cd=101029&key=ALL&s=0&l=2");
    put("feed_readers", "restaurants.xml", restaurants);
    put("feed_readers", "no-restaurants.xml", reply(m + "search_res_fulltext.php?lid=101010&keyword=x"));
    put("feed_readers", "nearby.xml", reply(m + "res_by_gps.php?lat=23.13&long=113.3&d=20000&l=1"));
    put("feed_readers", "cities.xml", reply(f + "city.php"));
    put("feed_readers", "districts.xml", reply(f + "area.php?cd=101029"));
    put("feed_readers", "circles.xml", reply(f + "circle.php?cd=101029"));
    put("feed_readers", "city-by-gps.xml", reply(f + "getCityByGPS.php?lat=23.1&long=113.2"));
    put("feed_readers", "bad-request.txt", reply(m + "search.php?cd=101029&l=x"));
    // The same restaurants in the legacy encoding the older endpoints answer in.
    std::string legacy = restaurants;
    legacy.replace(legacy.find("UTF-8"), 5, "GB18030");
    put("feed_readers", "restaurants-gb18030.xml", *kit::url::fromUtf8(legacy, kit::url::Encoding::Gb18030));
}

// ---- JSON, archives and defaults

kit::Value everyKind() {
    kit::ValueDict d;
    d["text"] = "餐厅 \"quoted\"\n";
    d["int"] = -42;
    d["big"] = 9007199254740993ll;
    d["double"] = 0.1;
    d["nan"] = std::numeric_limits<double>::quiet_NaN();
    d["bytes"] = kit::Bytes{0, 1, 254, 255};
    d["date"] = kit::Value::date(1.5e9);
    d["null"] = nullptr;
    d["flag"] = true;
    d["list"] = kit::Value::array({1, "二", kit::Value::array({}), kit::Value::dict({{"$tag", "wrapped"}})});
    return kit::Value(d);
}

void json() {
    const kit::Value value = everyKind();
    put("json_value", "every-kind.json", value.toJson());
    put("json_value", "every-kind-pretty.json", value.toJson(true));
    put("json_value", "nested.json", kit::Value::array({kit::Value::array({kit::Value::array({1.5e300, -0.0})})}).toJson());

    std::string scratch = "/tmp/razoz-seeds-XXXXXX";
    if (!::mkdtemp(scratch.data())) std::exit(1);
    const std::string archive = kit::files::join(scratch, "archive.json");
    Restaurant r;
    r.shopID = "30001";
    r.title = "老广早茶&点心";
    r.average = "68";
    kit::KeyedArchive::archiveRootObject(kit::Value::array({r.encodeWithCoder(), r.encodeWithCoder()}), archive);
    put("keyed_archive", "restaurants.json", *kit::files::read(archive));
    kit::KeyedArchive::archiveRootObject(value, archive);
    put("keyed_archive", "every-kind.json", *kit::files::read(archive));

    kit::Paths::setHome(scratch);
    kit::Paths::ensureLayout();
    {
        kit::UserDefaults defaults("fuzz");
        defaults.setString("currentCity", "广州");
        defaults.setBool("firstLaunch", false);
        defaults.setInteger("launchCount", 3);
        defaults.setDate("lastLaunch", 1.6e9);
        defaults.setArray("searchWords", {"早茶", "烧鹅"});
        defaults.setData("token", kit::Bytes{0xde, 0xad});
        defaults.synchronize();
        const std::string text = *kit::files::read(defaults.filePath());
        put("user_defaults", "settings.json", text);
        put("user_defaults", "truncated.json", text.substr(0, text.size() / 2));
    }
    kit::files::removeAll(scratch);
}

// ---- URL and post texts

void texts() {
    const std::string words = "北京 烤鸭&key=1/2?#%";
    put("url_encoding", "words.txt", words);
    put("url_encoding", "escaped.txt", kit::url::escapeValue(words));
    put("url_encoding", "escaped-gb18030.txt", *kit::url::escapeValue(words, kit::url::Encoding::Gb18030));
    put("url_encoding", "url.txt", kit::url::escapeUrl("http://127.0.0.1:8080/dedide/search.php?key=早茶 [1]&s=0"));
    put("url_encoding", "malformed.txt", "%E5%8C%9 %zz %\xff\xfe");

    put("post_text", "links.txt",
        "<a href=\"user:1024\">@小明</a> 说 <a HREF=\"javascript:x\">看</a> <b>好吃</b> & 'ok'\n"
        "<a href=\"http://127.0.0.1/p?a=1&b=2\">链接</a>");
    put("post_text", "references.txt", "老广早茶&amp;点心 &#38;&#x26;&#x1F375;&#xD800;&#0;&nbsp;&unknown; &far-away-name;");
    put("post_text", "broken-utf8.txt", "早\xe6\x97 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 end");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    pictures();
    feeds();
    json();
    texts();
    std::printf("%d seeds written under %s\n", written, root.c_str());
    return 0;
}
