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

#include "Classes/restaurant/model/Restaurant.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/net/UrlEncoding.h"
#include "kit/social/OAuth1.h"
#include "tools/devserver/CatalogueService.h"
#include "tools/devserver/DetailService.h"
#include "tools/devserver/FeedbackService.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/MaterialGenerator.h"

namespace {

using namespace razoz::devserver;

// Corpus folder from the command line; main sets it before any seed is written, and every put
// joins its target folder onto it.
std::string root;
// Count of files put has written, reported by main at the end.
int written = 0;

// A folder template for mkdtemp in TMPDIR (or /tmp).
std::string scratchPattern() {
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp needs the six trailing X characters,
    // which it replaces in place.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/razoz-seeds-XXXXXX";
}

// Writes one seed as <root>/<target>/<name> with mode 0644, making the target folder first; any
// failure ends the whole run with status 1, so later seeds are not written.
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
    // Four bytes a pixel, multiplied in size_t; 8 x 6 gives 192 bytes.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            // The bottom row wins over the halves; with w = 5, w / 2 is 2, so columns 0 and 1 are
            // red and the middle column 2 goes to the blue half.
            p[0] = y == h - 1 ? 0 : (x < w / 2 ? 255 : 0);
            p[1] = y == h - 1 ? 255 : 0;
            p[2] = y != h - 1 && x >= w / 2 ? 255 : 0;
            p[3] = alpha;
        }
    kit::PixelFormat f;
    // Alpha last, with the same alpha byte in every pixel, so 128 makes the whole picture half
    // see-through.
    f.alpha = kit::AlphaInfo::Last;
    return kit::Image::create(w, h, f, std::move(px));
}

// An APP1 Exif block (big-endian TIFF) carrying only the orientation tag.
std::string withExifOrientation(const std::string& jpeg, int orientation) {
    std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                       std::string("\x01\x12\0\x03\0\0\0\x01", 8) + std::string(1, '\0') + char(orientation) +
                       std::string(2, '\0') + std::string(4, '\0');
    std::string body = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes but not the marker: the body here is 6
    // + 26 = 32 bytes, so len is 34, written high byte first.
    const size_t len = body.size() + 2;
    // The new APP1 segment goes straight after the first two bytes of the JPEG (its start marker),
    // ahead of everything the encoder wrote.
    return jpeg.substr(0, 2) + std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + body + jpeg.substr(2);
}

// Collects giflib's output in memory: EGifOpen keeps the writer as UserData, and write appends
// each block and reports all len bytes as taken.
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
    // Four colours so every index 0 to 3 in the rows below is in the map; index 3 is black and is
    // the transparent index of the second frame.
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // A true flag asks for the GIF89 version, which the graphics control extensions of the
    // animated form need; the still form stays at the older version.
    EGifSetGifVersion(g, animated);
    // A 4 x 4 screen with background index 0, matching the frame size below, so each frame covers
    // the screen.
    EGifPutScreenDesc(g, 4, 4, 2, 0, map);
    auto frame = [&](int disposal, int transparent, bool interlaced, GifByteType index) {
        if (animated) {
            // Disposal, no user input, a delay of 10 hundredths of a second, and the transparent
            // index; written only for the animated form.
            GraphicsControlBlock gcb{disposal, false, 10, transparent};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        // The frame sits at 0,0 and fills the screen, with no local colour map, so the global map
        // applies.
        EGifPutImageDesc(g, 0, 0, 4, 4, interlaced, nullptr);
        for (int y = 0; y < 4; ++y) {
            // Row of four indexes kept in 0 to 3: for index 1 and y = 2 the row is {1, 3, 3, 2}.
            std::vector<GifByteType> row{index, GifByteType((index + y) % 4), 3, GifByteType(y % 4)};
            EGifPutLine(g, row.data(), 4);
        }
    };
    frame(DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, false, 0);
    if (animated) frame(DISPOSE_BACKGROUND, 3, true, 1);
    // Closing writes the trailer through the writer, so out is only complete after this call.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return writer.out;
}

void pictures() {
    // Both sizes are small and even and odd widths differ (8 and 5), so the split between the
    // colour halves falls differently.
    const auto opaque = stripes(8, 6, 255), translucent = stripes(5, 3, 128);
    put("image_decode", "stripes.png", *opaque->pngData());
    put("image_decode", "translucent.png", *translucent->pngData());
    // Kept to be reused below as the base of the rotated JPEG, so both files share the same
    // picture data.
    const std::string jpeg = *opaque->jpegData(0.8);
    put("image_decode", "stripes.jpg", jpeg);
    // A larger picture at very low quality for a JPEG with heavy compression.
    put("image_decode", "stripes-low.jpg", *stripes(16, 9, 255)->jpegData(0.1));
    // Inserts an orientation tag into the same JPEG; the image data itself stays unrotated.
    put("image_decode", "rotated.jpg", withExifOrientation(jpeg, 6));
    put("image_decode", "still.gif", gif(false));
    put("image_decode", "animated.gif", gif(true));
}

// ---- feed replies

DemoData catalogue() {
    // Two cities, districts under the first, one area under each district and one cuisine; each
    // place key begins with its parent's key.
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
    // Titles and the intro carry entity text, angle brackets, a tab and quotes so the replies
    // contain escaped markup.
    a.title = "老广早茶&amp;点心 <旗舰店>";
    a.address = "广州市天河区体育西路";
    a.average = "68";
    a.star = "4";
    a.tel = "020-12345678";
    a.intro = "早茶\t\"虾饺\"";
    // b starts as a copy of a, so it shares city, cuisine, coordinates and contact fields and
    // differs only where set below, including being the only one with a coupon.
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
    // Replies are built from the catalogue above; only the body of each reply is kept as a seed.
    const CatalogueService service(catalogue());
    const std::string m = CatalogueService::kMobileApi, f = CatalogueService::kFoodIphone;
    auto reply = [&](const std::string& target) { return service.get(target).body; };
    const std::string restaurants = reply(m + "search.php?cd=101029&key=ALL&s=0&l=2");
    put("feed_readers", "restaurants.xml", restaurants);
    // City 101010 has no restaurants in the catalogue, so this search is answered with none.
    put("feed_readers", "no-restaurants.xml", reply(m + "search_res_fulltext.php?lid=101010&keyword=x"));
    put("feed_readers", "nearby.xml", reply(m + "res_by_gps.php?lat=23.13&long=113.3&d=20000&l=1"));
    put("feed_readers", "cities.xml", reply(f + "city.php"));
    put("feed_readers", "districts.xml", reply(f + "area.php?cd=101029"));
    put("feed_readers", "circles.xml", reply(f + "circle.php?cd=101029"));
    put("feed_readers", "city-by-gps.xml", reply(f + "getCityByGPS.php?lat=23.1&long=113.2"));
    // A non-number where a number is expected, so the service answers with its failure reply.
    put("feed_readers", "bad-request.txt", reply(m + "search.php?cd=101029&l=x"));
    // The same restaurants in the legacy encoding the older endpoints answer in.
    std::string legacy = restaurants;
    // The declaration is changed before the bytes are converted so the file's stated encoding
    // matches the bytes in it.
    legacy.replace(legacy.find("UTF-8"), 5, "GB18030");
    put("feed_readers", "restaurants-gb18030.xml", *kit::url::fromUtf8(legacy, kit::url::Encoding::Gb18030));
}

// ---- JSON, archives and defaults

kit::Value everyKind() {
    kit::ValueDict d;
    d["text"] = "餐厅 \"quoted\"\n";
    d["int"] = -42;
    // 9007199254740993 is odd and above 2^53, so a double cannot hold it exactly; 0.1 and NaN
    // likewise test number writing.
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
    // Three nested arrays around a very large double and a negative zero.
    put("json_value", "nested.json", kit::Value::array({kit::Value::array({kit::Value::array({1.5e300, -0.0})})}).toJson());

    std::string scratch = scratchPattern();
    // mkdtemp fills in the X characters through data(), so scratch then names the folder it made.
    if (!::mkdtemp(scratch.data())) std::exit(1);
    const std::string archive = kit::files::join(scratch, "archive.json");
    Restaurant r;
    r.shopID = "30001";
    r.title = "老广早茶&点心";
    r.average = "68";
    // Two archived copies of the same restaurant; the file is read back because archiveRootObject
    // writes to a path, not to memory.
    kit::KeyedArchive::archiveRootObject(kit::Value::array({r.encodeWithCoder(), r.encodeWithCoder()}), archive);
    put("keyed_archive", "restaurants.json", *kit::files::read(archive));
    // Same path again, overwriting the restaurant archive already read back.
    kit::KeyedArchive::archiveRootObject(value, archive);
    put("keyed_archive", "every-kind.json", *kit::files::read(archive));

    // Pointing home at the scratch folder makes UserDefaults write its file there, so removeAll
    // below clears it too.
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
        // Half of the written text, cut at text.size() / 2: 200 bytes gives the first 100, leaving
        // JSON that does not close.
        put("user_defaults", "truncated.json", text.substr(0, text.size() / 2));
    }
    // Removes the archive and defaults files along with the folder.
    kit::files::removeAll(scratch);
}

// ---- URL and post texts

void texts() {
    // Chinese words, a space and the characters that carry meaning in URLs.
    const std::string words = "北京 烤鸭&key=1/2?#%";
    put("url_encoding", "words.txt", words);
    put("url_encoding", "escaped.txt", kit::url::escapeValue(words));
    put("url_encoding", "escaped-gb18030.txt", *kit::url::escapeValue(words, kit::url::Encoding::Gb18030));
    put("url_encoding", "url.txt", kit::url::escapeUrl("http://127.0.0.1:8080/dedide/search.php?key=早茶 [1]&s=0"));
    // Escapes with too few hex digits, non-hex escapes, a bare percent and raw bytes 0xff and
    // 0xfe, which never occur in UTF-8.
    put("url_encoding", "malformed.txt", "%E5%8C%9 %zz %\xff\xfe");

    // A user: link, an upper-case HREF with a javascript: target, a bold run, a bare ampersand and
    // quotes, then an http link whose query holds an ampersand.
    put("post_text", "links.txt",
        "<a href=\"user:1024\">@小明</a> 说 <a HREF=\"javascript:x\">看</a> <b>好吃</b> & 'ok'\n"
        "<a href=\"http://127.0.0.1/p?a=1&b=2\">链接</a>");
    // Named, decimal and hex references, a surrogate and zero code point, and unknown names.
    put("post_text", "references.txt", "老广早茶&amp;点心 &#38;&#x26;&#x1F375;&#xD800;&#0;&nbsp;&unknown; &far-away-name;");
    put("post_text", "broken-utf8.txt", "早\xe6\x97 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 end");
}

// ---- whole-document replies, streamed record feeds, material catalogues

void replies() {
    // One catalogue serves all three services here, so restaurant 30002 and its coupon exist for
    // the detail service below.
    const DemoData data = catalogue();
    const CatalogueService service(data);
    const auto feed = std::make_shared<FeedService>(generateDemoFeed(data), nullptr, "seeds");
    const DetailService detail(data, feed);
    const std::string host = "127.0.0.1:8080", m = CatalogueService::kMobileApi;
    // A service that answers no reply yields an empty body, and the empty file is still written as
    // a seed.
    auto body = [](const std::optional<Reply>& r) { return r ? r->body : std::string(); };

    put("xml_replies", "posts.xml", body(feed->get(std::string(FeedService::kNewest) + "?s=0&l=2", host)));
    put("xml_replies", "topics.xml", body(feed->get(std::string(FeedService::kTopics) + "?s=0&l=2", host)));
    put("xml_replies", "hot-info.xml", service.get(m + "hot_info.php?cd=101029").body);
    put("xml_replies", "search.xml", service.get(m + "search_res_fulltext.php?lid=101029&keyword=x&s=0&l=2").body);
    // Replies our readers take that the demo service does not send, in the services' form.
    put("xml_replies", "hot-topics.xml",
        "<xml><result>0000</result><topic><item intro=\"冬天\">火锅</item><item intro=\"\">早茶</item></topic></xml>");
    put("xml_replies", "follow-list.xml",
        "<xml><result>0000</result><total>2</total><user><user-id>1</user-id><user-name>小明</user-name>"
        "<user-icon>http://h/1.jpg</user-icon></user><user><user-id>2</user-id><user-name>&amp;</user-name>"
        "<user-icon/></user></xml>");
    put("xml_replies", "user-info.xml",
        "<xml><result>0000</result><user><user-id>9</user-id><user-name>老&lt;广</user-name><age>30</age>"
        "<city>广州</city><following>3</following><followed>4</followed><user-icon>http://h/9.jpg</user-icon>"
        "</user></xml>");
    put("xml_replies", "apps.xml",
        "<apps><item><name>相机</name><downloadurl>http://h/a</downloadurl><thumb>http://h/a.png</thumb>"
        "<info>说明</info><type>1</type><id>5</id></item></apps>");
    put("xml_replies", "campaigns.xml",
        "<root><ad_common><ad_common_url>http://h/t</ad_common_url></ad_common><opus><ad><iphone_ad_enter>3"
        "</iphone_ad_enter><iphone_icon>http://h/i.png</iphone_icon><end_time>2030-01-01</end_time></ad></opus></root>");
    put("xml_replies", "accepted-post.xml", "<xml><result>0000</result><blog-id>77</blog-id></xml>");
    // Entities declared in the document: each &b; expands to three &a;, so the item holds six
    // copies of aaaa, 24 characters.
    put("xml_replies", "declared-entity.xml",
        "<?xml version=\"1.0\"?><!DOCTYPE xml [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
        "<xml><result>0000</result><topic><item>&b;&b;</item></topic></xml>");

    put("record_feeds", "coupons.xml", body(detail.get(std::string(DetailService::kCoupon) + "?resid=30002&s=0&l=5", host)));
    // The second reply has only an id and a CDATA comment, so a reader meets a record missing most
    // fields.
    put("record_feeds", "replies.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>2</total><reply>"
        "<reply-id>1</reply-id><user-id>9</user-id><user-name>小明</user-name><comment>好吃 &amp; 便宜</comment>"
        "<date>2026-01-02 10:00:00</date><user-icon>http://h/9.jpg</user-icon></reply><reply><reply-id>2</reply-id>"
        "<comment><![CDATA[<b>不</b>]]></comment></reply></xml>");
    put("record_feeds", "editor-topics.xml",
        "<xml><result>0000</result><total>1</total><topic><id>3</id><title>早茶</title>"
        "<top-image>http://h/3.jpg</top-image><discription>点心</discription></topic></xml>");
    put("record_feeds", "coupon-sent.xml", body(detail.get(std::string(DetailService::kSendCoupon) + "?to=13800000000&disid=1", host)));

    std::string scratch = scratchPattern();
    // generateMaterials writes its files under the scratch folder; the catalogues are read from
    // its catalogue subfolder.
    if (!::mkdtemp(scratch.data()) || !generateMaterials(scratch)) std::exit(1);
    for (const char* name : {"ios_food_frame", "ios_food_decorate_smoke", "ios_food_puzzle", "vexa_frames_i"})
        if (auto text = kit::files::read(kit::files::join(scratch, std::string("catalogue/") + name + ".json")))
            put("material_catalogues", std::string(name) + ".json", *text);
    // Thumb paths that climb out or are absolute, ids and numbers as both strings and numbers, and
    // pic entries as both objects and strings.
    put("material_catalogues", "unsafe-names.json",
        R"({"frames":{"frame":[{"thumb":"../x.png","name":"a","id":1,"tj_id":"t","no":1,"type":"1","pic":[{"img":"a.png"}]},)"
        R"({"thumb":"/etc/x","name":"b","id":"2","tj_id":"t","no":"2","type":1,"pic":["p.png"]},)"
        R"({"thumb":"ok.png","name":"c","id":3,"tj_id":"t","no":3,"type":1,"pic":["c.png"]}]}})");
    kit::files::removeAll(scratch);
}

// ---- post markup and OAuth signing

void markupAndSigning() {
    // A flag byte (1 topic links, 2 restaurant links), the text, then NUL, place name, NUL, position.
    const std::string shop = "<a title=\"小馆\" para=\"1234\" type=\"63\">x</a>";
    // Flag 3 is 1 | 2, so both topic and restaurant links are on; this seed has no NUL parts.
    put("post_markup", "restaurant-and-topic.txt", "\x03吃" + shop + "#火锅#");
    put("post_markup", "works-and-images.txt",
        std::string("\x03<a title=\"t\" para=\"88\" type=\"3\">x</a><img src=\"x\"/>#吃饭#在#人民广场#") +
            std::string(1, '\0') + "人民广场" + std::string(1, '\0') + "31.2,121.4");
    // Flag 1, topic links only; the restaurant link's attributes are split by a newline.
    put("post_markup", "references-and-lines.txt", "\x01&amp;lt;第一\n第二<a title=\"店\"\npara=\"1\" type=\"63\">x</a>'\"");

    // RFC 5849's example request: a method byte, address, parameters, consumer and token secret.
    put("oauth_signing", "rfc-example.txt",
        "\x01http://example.com/request?b5=%3D%253D\nb5=%3D%253D&a3=a&c%40=&a2=r%20b&oauth_consumer_key=9djdj82h48djs9d2"
        "&oauth_token=kkg2d1bg8f75shh5&oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131201&oauth_nonce=7d8f3e4a"
        "&c2=&a3=2+q\nj49sk3j29djd\ndh893hdasih9");
    put("oauth_signing", "capitals-and-port.txt", "\x00HTTP://Example.COM:80/r%20v/X?id=123#frag\nid=123\nkey\n");
    // Method byte 2, an IPv6 host with its port, a path escaped by the kit's own encoder, and
    // malformed escapes among the parameters.
    put("oauth_signing", "escapes.txt",
        std::string("\x02https://[::1]:443/") + kit::oauth1::percentEncode("早茶 &=") + "\n%zz=%E5%8C&+=+\n\xff\n\x00");
}

// ---- web pages

void pages() {
    FeedbackService feedback;
    // A GET to the form page with the query parameters it reads.
    const std::string query = "?appname=tam_sel_iphone&clicnet_ver=1.0&phone_type=iPhone&os_ver=6.1&memory=112";
    put("html_page", "feedback-form.html", feedback.handle({"GET", kFeedbackPagePath + query, "h", "", "", {}})->body);
    // A form post of one message field, answered with the thanks page.
    put("html_page", "feedback-thanks.html",
        feedback.handle({"POST", kFeedbackSendPath, "h", "application/x-www-form-urlencoded", "message=%E5%A5%BD+1", {}})
            ->body);
    // Upper-case tags, a nested form, a relative action with dot segments, and form text inside a
    // script and a comment, ending in an unclosed button.
    put("html_page", "bad-forms.html",
        "<FORM action=\"../up/./go?a=1#f\" METHOD=post><input name=\"a>b\" value='&#x1F375;&#0;'><form action=inner>"
        "<textarea name=t>\r\nline</textarea></form><button name=b>发<b>送</b><p>rest<input type=checkbox>"
        "<form action=\"javascript:x\"><input type=submit><script>'<form>'</script><!-- <form> --><button>open");
    // Protocol-relative, query-only, fragment-only and tel: links, unclosed anchors, a bare
    // less-than sign and an unclosed textarea.
    put("html_page", "links-and-head.html",
        "<html><head><title> T &amp; t </title><style>p{}</style></head><body><h2>标题</h2><a href=//o.test/x>一"
        "<a href=\"?q\">二</a><a href=#f>三</a>a < b <input name=x><a href=\"tel:1\"><br></a><textarea>");
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus folder; anything else is a usage error with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    // Set before the groups below, since every put writes under it.
    root = argv[1];
    pictures();
    feeds();
    json();
    texts();
    replies();
    markupAndSigning();
    pages();
    std::printf("%d seeds written under %s\n", written, root.c_str());
    return 0;
}
