// The material host: the catalogues and pictures the build draws, read back in the
// catalogue formats the app's readers expect, and the folder rules for file names.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tests/devserver/PictureCoverage.h"
#include "tests/devserver/SampleData.h"
#include "tests/support/TempHome.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/MaterialGenerator.h"
#include "tools/devserver/MaterialService.h"

namespace razoz::test {
namespace {

using devserver::MaterialService;
using devserver::Reply;
using nlohmann::json;

// The materials the build draws, under the data folder.
const std::string kBuiltMaterials = std::string(RAZOZ_DEVSERVER_DATA_DIR) + "/materials";

bool isText(const json& j) { return j.is_string(); }
// Accepts a JSON integer, or a non-empty string of digits only; "-1" and "" are rejected.
bool isDecimal(const json& j) {
    return j.is_number_integer() ||
           (j.is_string() && !j.get<std::string>().empty() &&
            j.get<std::string>().find_first_not_of("0123456789") == std::string::npos);
}

// Every file an item names answers with a picture the app can read; icons clear the
// downloaders' 100-byte floor, and whole-frame pictures have the shape of their code.
void expectPicture(const MaterialService& service, const std::string& folder, const std::string& name,
                   const std::string& aspect = "") {
    SCOPED_TRACE(folder + "/" + name);
    auto reply = service.get("/" + folder + "/" + name);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    EXPECT_EQ(reply->contentType, "image/png");
    EXPECT_GE(reply->body.size(), 100u);
    auto img = kit::Image::decode(reply->body);
    ASSERT_TRUE(img);
    const int w = img->pixelWidth(), h = img->pixelHeight();
    // Aspect codes give width:height; for "34", a 300x400 picture passes because 300*4 == 400*3.
    // An empty or unknown code skips the shape check.
    if (aspect == "11") {
        EXPECT_EQ(w, h);
    } else if (aspect == "34") {
        EXPECT_EQ(w * 4, h * 3);
    } else if (aspect == "43") {
        EXPECT_EQ(w * 3, h * 4);
    } else if (aspect == "916") {
        EXPECT_EQ(w * 16, h * 9);
    } else if (aspect == "169") {
        EXPECT_EQ(w * 9, h * 16);
    }
}

TEST(MaterialServiceTest, BuiltCataloguesListTheirItemsInTheReadersFormats) {
    MaterialService service(kBuiltMaterials);
    // Seven kinds, each with its own folder and catalogue name.
    ASSERT_EQ(devserver::materialKinds().size(), 7u);
    for (const auto& kind : devserver::materialKinds()) {
        SCOPED_TRACE(kind.folder);
        auto reply = service.get("/" + std::string(kind.folder) + "/" + kind.catalogue + "?t=1");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        EXPECT_EQ(reply->contentType, "application/json; charset=utf-8");
        const json root = json::parse(reply->body, nullptr, false);
        ASSERT_FALSE(root.is_discarded());
        // Every kind lists twelve items under `frames.frame`.
        const json& items = root["frames"]["frame"];
        ASSERT_TRUE(items.is_array());
        ASSERT_EQ(items.size(), 12u);
        int typeOne = 0, numberNo = 0, textNo = 0;
        std::set<size_t> pieceCounts;
        std::set<std::string> aspects;
        for (const auto& item : items) {
            ASSERT_TRUE(isText(item["thumb"]) && isText(item["name"]) && isText(item["tj_id"]));
            ASSERT_TRUE(isDecimal(item["no"]) && isDecimal(item["type"]));
            ASSERT_TRUE(item["pic"].is_array() && !item["pic"].empty());
            // Only a numeric 1 counts; a string "1" does not compare equal to the number 1.
            if (item["type"] == 1) ++typeOne;
            // Catalogues must mix numeric and textual `no` values.
            item["no"].is_string() ? ++textNo : ++numberNo;
            const std::string thumb = item["thumb"];
            expectPicture(service, kind.folder, thumb);
            // A frame item's `pic` entries are objects whose `img` is a prefix followed by the
            // thumb name. `up_`, `center_`, `down_` and `bf_` prefixes are pieces, and any other
            // prefix is an aspect code; for example, "43frame_wood.png" has thumb "frame_wood.png"
            // and aspect "43".
            if (kind.frames) {
                // The frame manager reads the id as text.
                ASSERT_TRUE(item["id"].is_string() && isDecimal(item["id"]));
                size_t pieces = 0;
                for (const auto& pic : item["pic"]) {
                    ASSERT_TRUE(isText(pic["img"]));
                    const std::string img = pic["img"];
                    ASSERT_GT(img.size(), thumb.size());
                    ASSERT_EQ(img.substr(img.size() - thumb.size()), thumb);
                    const std::string head = img.substr(0, img.size() - thumb.size());
                    if (head.rfind("up_", 0) == 0 || head.rfind("center_", 0) == 0 || head.rfind("down_", 0) == 0 ||
                        head.rfind("bf_", 0) == 0) {
                        ++pieces;
                        // The one broken frame lacks a piece on the host.
                        if (thumb.find("broken") != std::string::npos && pieces == 3) {
                            EXPECT_EQ(service.get("/" + std::string(kind.folder) + "/" + img)->status, 404);
                            continue;
                        }
                        expectPicture(service, kind.folder, img);
                    } else {
                        aspects.insert(head);
                        expectPicture(service, kind.folder, img, head);
                    }
                }
                // Items made of whole pictures record 0 pieces.
                pieceCounts.insert(pieces);
            } else {
                // Other kinds name a single big picture, "big_" followed by the thumb name.
                ASSERT_TRUE(isText(item["pic"][0]));
                EXPECT_EQ(item["pic"][0], "big_" + thumb);
                expectPicture(service, kind.folder, item["pic"][0]);
            }
        }
        // Items of type 1 are fetched as soon as the catalogue is read; the others wait.
        EXPECT_GT(typeOne, 0);
        EXPECT_LT(typeOne, static_cast<int>(items.size()));
        EXPECT_GT(numberNo, 0);
        EXPECT_GT(textNo, 0);
        if (kind.frames) {
            // Whole pictures of every aspect, and frames of 9, 7 and 4 pieces.
            EXPECT_EQ(aspects, (std::set<std::string>{"11", "34", "43", "916", "169"}));
            // `pieceCounts` is a set, so each of 0, 9, 7 and 4 must occur.
            for (size_t n : {0u, 9u, 7u, 4u}) EXPECT_EQ(pieceCounts.count(n), 1u) << n;
        }
    }
}

TEST(MaterialServiceTest, GeneratorGivesTheSameBytesEachRun) {
    TempHome home;
    // Draws everything afresh into a temporary folder and compares each catalogue and one frame
    // picture byte for byte with the built copy.
    const std::string out = home.path() + "/materials";
    ASSERT_TRUE(devserver::generateMaterials(out));
    for (const auto& kind : devserver::materialKinds()) {
        const std::string catalogue = "catalogue/" + std::string(kind.folder) + ".json";
        EXPECT_EQ(kit::files::read(kit::files::join(out, catalogue)),
                  kit::files::read(kit::files::join(kBuiltMaterials, catalogue)))
            << catalogue;
    }
    EXPECT_EQ(kit::files::read(out + "/ios_food_frame/43frame_wood.png"),
              kit::files::read(kBuiltMaterials + "/ios_food_frame/43frame_wood.png"));
}

TEST(MaterialServiceTest, PicturesAreDrawingsOfWhatTheyAre) {
    // Stickers lie over the photo on a clear ground; frames border it and leave its middle
    // clear; icons are opaque little pictures. None is a flat or two-tone card.
    const auto bytes = [](const std::string& folder, const std::string& name) {
        return kit::files::read(kBuiltMaterials + "/" + folder + "/" + name).value_or("");
    };
    const std::set<std::string> stickers = {"ios_food_decorate_smoke", "ios_food_decorate_words",
                                            "ios_food_decorate_cartoon", "ios_food_decorate_poster"};
    for (const std::string& folder : stickers) {
        for (int i = 1; i <= 12; ++i) {
            // The stem comes from the folder's last segment: for "ios_food_decorate_smoke", item 1
            // is "smoke_1.png" and its big picture is "big_smoke_1.png".
            const std::string stem = folder.substr(folder.rfind('_') + 1) + "_" + std::to_string(i) + ".png";
            SCOPED_TRACE(folder + "/" + stem);
            const ServedPicture big = decodeServed(bytes(folder, "big_" + stem));
            ASSERT_EQ(big.width, 160);
            // The big sticker is 160 px wide with fully clear corners, more than 20% clear, more
            // than 1% drawn, and over 16 colours; its icon is fully drawn.
            for (const auto& [x, y] : {std::pair{0, 0}, {159, 0}, {0, 159}, {159, 159}}) EXPECT_EQ(big.alphaAt(x, y), 0);
            EXPECT_GT(big.coverage.clear, 0.2);
            EXPECT_GT(big.coverage.drawn, 0.01);
            EXPECT_GT(big.coverage.colours, 16u);
            const Coverage icon = decodeServed(bytes(folder, stem)).coverage;
            EXPECT_EQ(icon.drawn, 1.0);
            EXPECT_GT(icon.colours, 16u);
        }
    }
    const struct {
        const char* file;
        bool paper;  // drawn before the others, kept as it was
    } frames[] = {{"11frame_wood.png", false}, {"34frame_film.png", false}, {"169frame_lace.png", false},
                  {"43frame_night.png", false}, {"11frame_dots.png", false},  {"up_1_frame_gold.png", false},
                  {"bf_frame_tile.png", false},  {"916frame_paper.png", true}, {"169frame_paper.png", true}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.file);
        const ServedPicture frame = decodeServed(bytes("ios_food_frame", f.file));
        ASSERT_GT(frame.width, 0);
        // A frame's middle is clear while its left and top edges are nearly opaque; paper frames
        // are exempt from the colour count.
        EXPECT_EQ(frame.alphaAt(frame.width / 2, frame.height / 2), 0);
        EXPECT_GT(frame.alphaAt(1, frame.height / 2), 200);
        EXPECT_GT(frame.alphaAt(frame.width / 2, 1), 200);
        if (!f.paper) {
            EXPECT_GT(frame.coverage.colours, 2u);
        }
    }
    for (const char* icon : {"frame_wood.png", "frame_lace.png", "frame_night.png", "frame_broken.png"}) {
        // Frame icons are fully opaque and use over 16 colours.
        const Coverage c = decodeServed(bytes("ios_food_frame", icon)).coverage;
        EXPECT_EQ(c.drawn, 1.0) << icon;
        EXPECT_GT(c.colours, 16u) << icon;
    }
}

TEST(MaterialServiceTest, ServesOnlyPlainNamesInsideAKindsFolder) {
    TempHome home;
    const std::string root = home.path() + "/materials";
    // A nested folder and a file outside any kind folder show that only plain names directly
    // inside a kind folder are served.
    ASSERT_TRUE(kit::files::makeDirectories(root + "/ios_food_frame/sub"));
    ASSERT_TRUE(kit::files::writeAtomic(root + "/ios_food_frame/sub/x.png", "nested"));
    ASSERT_TRUE(kit::files::writeAtomic(root + "/secret.txt", "outside"));
    ASSERT_TRUE(kit::files::writeAtomic(root + "/ios_food_frame/raw.bin", "bytes"));
    MaterialService service(root);

    const struct {
        const char* target;
        int status;
    } cases[] = {
        {"/ios_food_frame/raw.bin", 200},
        {"/ios_food_frame/raw.bin?x=1", 200},
        {"/ios_food_frame/missing.png", 404},
        {"/ios_food_frame/", 404},
        {"/ios_food_frame/..", 404},
        {"/ios_food_frame/../secret.txt", 404},
        {"/ios_food_frame/%2e%2e/secret.txt", 404},
        {"/ios_food_frame/sub/x.png", 404},
        {"/ios_food_frame/sub", 404},
        // A catalogue not yet drawn.
        {"/ios_food_decorate_smoke/decorate_smoke_update.php", 404},
        {"/ios_food_puzzle/puzzle_update.php", 404},
        {"/vexa_frames_i/frame_update160.json", 404},
    };
    // The query string is ignored. Missing names, the bare folder, `..` (also percent-encoded),
    // and subfolders give 404, as do catalogues of kinds with nothing drawn on disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto reply = service.get(c.target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
    }
    EXPECT_EQ(service.get("/ios_food_frame/raw.bin")->body, "bytes");
    // A name with no known picture or catalogue type is served as raw bytes.
    EXPECT_EQ(service.get("/ios_food_frame/raw.bin")->contentType, "application/octet-stream");
    // Other folders are not the material host's.
    EXPECT_FALSE(service.get("/ios_food_puzzles/puzzle_update.php"));
    EXPECT_FALSE(service.get("/secret.txt"));
    EXPECT_FALSE(service.get("/ios_food_frame"));
}

TEST(MaterialServiceTest, DevServerAnswersMaterialsWithTheirLength) {
    auto catalogue = std::make_shared<const devserver::CatalogueService>(sampleData());
    devserver::DevServer server(catalogue, std::make_shared<const MaterialService>(kBuiltMaterials));
    ASSERT_TRUE(server.start(0));
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/ios_food_decorate_words/decorate_words_update.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    ASSERT_TRUE(res->has_header("Content-Length"));
    // Through HTTP, each material reply declares a Content-Length equal to its body size.
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size()));
    EXPECT_FALSE(json::parse(res->body, nullptr, false).is_discarded());

    auto icon = client.Get("/ios_food_frame/frame_wood.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Length"), std::to_string(icon->body.size()));
    auto missing = client.Get("/ios_food_frame/none.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The catalogue endpoints still answer beside it.
    auto other = client.Get(std::string(devserver::CatalogueService::kFoodIphone) + "city.php");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);

    // Without materials their paths are unknown to the server.
    devserver::DevServer bare(catalogue);
    ASSERT_TRUE(bare.start(0));
    auto none = httplib::Client("127.0.0.1", bare.port()).Get("/ios_food_frame/frame_update.php");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
}

}  // namespace
}  // namespace razoz::test
