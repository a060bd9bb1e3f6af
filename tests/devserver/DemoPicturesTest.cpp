// The demo service's pictures look like what they stand for: meals of many kinds, topic
// covers, a coupon card, faces, an animation that moves. The checks look at the pixels: how
// many colours a picture really uses (a flat tile or a two-tone pattern uses a handful) and
// how far two pictures that should differ are apart.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tools/devserver/AccountService.h"
#include "tools/devserver/DetailService.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/PostingService.h"
#include "tools/devserver/PromoService.h"
#include "tools/devserver/TopicService.h"
#include "tools/resgen/artwork.h"

namespace razoz::test {
namespace {

constexpr const char* kHost = "127.0.0.1:8080";

// Opaque pixels, three bytes each.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Pixels fromImage(const kit::Image& image) {
    Pixels p{image.pixelWidth(), image.pixelHeight(), {}};
    const auto rgba = image.rgbaPremultipliedBytes();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return p;
}

Pixels decoded(const std::string& bytes) {
    auto image = kit::Image::decode(bytes);
    return image ? fromImage(*image) : Pixels{};
}

// Colours in steps of 32 per channel that each cover at least 0.2% of the picture: a flat
// tile has one, a plate with a two-tone disc on a ground four or five, a drawn scene dozens.
size_t mainColours(const Pixels& p) {
    std::map<int, size_t> bins;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) ++bins[(p.rgb[i] >> 5) << 6 | (p.rgb[i + 1] >> 5) << 3 | p.rgb[i + 2] >> 5];
    const size_t least = std::max<size_t>(1, p.rgb.size() / 3 / 500);
    return size_t(std::count_if(bins.begin(), bins.end(), [&](const auto& b) { return b.second >= least; }));
}

// The mean difference per channel (0-255) between two pictures seen as 32 x 24 blocks, so
// pictures of different sizes compare by what they show.
double apart(const Pixels& a, const Pixels& b) {
    constexpr int kW = 32, kH = 24;
    auto blocks = [](const Pixels& p) {
        std::vector<double> out(kW * kH * 3, 0), n(kW * kH, 0);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int cell = (y * kH / p.height) * kW + x * kW / p.width;
                for (int c = 0; c < 3; ++c) out[size_t(cell) * 3 + size_t(c)] += p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)];
                n[size_t(cell)] += 1;
            }
        for (size_t i = 0; i < out.size(); ++i) out[i] /= std::max(1.0, n[i / 3]);
        return out;
    };
    const auto x = blocks(a), y = blocks(b);
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) sum += std::abs(x[i] - y[i]);
    return sum / double(x.size());
}

std::string body(const std::optional<devserver::Reply>& reply) {
    return reply && reply->status == 200 ? reply->body : std::string();
}

struct DemoPicturesTest : ::testing::Test {
    devserver::DemoData data = sampleData();
    std::shared_ptr<devserver::PostingService> posting =
        std::make_shared<devserver::PostingService>(devserver::PostingService::Keys{});
    devserver::DemoFeed feed = devserver::generateDemoFeed(data);
    std::shared_ptr<const devserver::FeedService> feeds = std::make_shared<devserver::FeedService>(feed, posting, "salt");
};

}  // namespace

TEST_F(DemoPicturesTest, DishPhotosAreDrawnMealsThatDifferFromOneAnother) {
    std::vector<std::pair<std::string, Pixels>> photos;
    devserver::DetailService detail(data, feeds);
    // The first photo of four restaurants, and two more of the first one.
    for (const auto& [restaurant, n] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}}) {
        const std::string target = std::string(devserver::DetailService::kPictures) + "dish/" +
                                   data.restaurants[size_t(restaurant)].id + "_" + std::to_string(n) + ".jpg";
        photos.emplace_back(target, decoded(body(detail.get(target, kHost))));
    }
    size_t posts = 0;
    for (const auto& p : feed.posts) {
        if (p.pictureWidth == 0 || posts == 8) continue;
        ++posts;
        for (const std::string& kind : {"thumb/" + p.id, "pic/" + std::to_string(p.pictureWidth) + "x" +
                                                            std::to_string(p.pictureHeight) + "/" + p.id}) {
            const std::string target = std::string(devserver::FeedService::kPictures) + kind + ".jpg";
            photos.emplace_back(target, decoded(body(feeds->get(target, kHost))));
        }
    }
    ASSERT_EQ(posts, 8u);
    for (const auto& [target, pixels] : photos) {
        SCOPED_TRACE(target);
        ASSERT_GT(pixels.width, 0);
        EXPECT_GE(mainColours(pixels), 14u);
    }
    // Different restaurants and posts show different meals.
    size_t pairs = 0, alike = 0;
    for (size_t i = 0; i < photos.size(); ++i)
        for (size_t j = i + 1; j < photos.size(); ++j)
            if (photos[i].first.find("/pic/") == std::string::npos && photos[j].first.find("/pic/") == std::string::npos) {
                ++pairs;
                alike += apart(photos[i].second, photos[j].second) < 15.0;
            }
    EXPECT_EQ(pairs, 91u);
    EXPECT_LE(alike, 2u);
}

// Every kind of dish shows food of its own: drawn alone on the same plate, no two kinds'
// plates look alike.
TEST(DemoArtwork, EachDishKindIsItsOwnFood) {
    std::vector<Pixels> plates;
    for (int kind = 0; kind < resgen::kDishKinds; ++kind) {
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, 96, 96), cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        resgen::drawDish(cr, 48, 48, 46, kind);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        Pixels p{96, 96, {}};
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const unsigned char* px = data + y * stride + x * 4;  // B, G, R, unused
                p.rgb.insert(p.rgb.end(), {px[2], px[1], px[0]});
            }
        plates.push_back(std::move(p));
    }
    ASSERT_GE(plates.size(), 8u);
    for (size_t i = 0; i < plates.size(); ++i)
        for (size_t j = i + 1; j < plates.size(); ++j) EXPECT_GT(apart(plates[i], plates[j]), 10.0) << i << " and " << j;
}

TEST_F(DemoPicturesTest, TopicCoversAreScenesOfTheirTheme) {
    devserver::TopicService topics(data);
    std::map<std::string, Pixels> byTheme;  // the last word of the title
    for (const auto& t : topics.topics()) {
        const std::string target = std::string(devserver::TopicService::kPictures) + "top_" + t.id + ".jpg";
        Pixels p = decoded(body(topics.get(target, kHost)));
        ASSERT_EQ(p.width, 640) << target;
        EXPECT_GE(mainColours(p), 15u) << target;
        byTheme.emplace(t.title.substr(t.title.rfind("·") + std::string("·").size()), std::move(p));
    }
    ASSERT_GE(byTheme.size(), 2u);
    for (auto a = byTheme.begin(); a != byTheme.end(); ++a)
        for (auto b = std::next(a); b != byTheme.end(); ++b) EXPECT_GT(apart(a->second, b->second), 20.0) << a->first << " " << b->first;
    // The community's topics too.
    std::vector<Pixels> covers;
    for (const auto& t : feed.topics) {
        const std::string target = std::string(devserver::FeedService::kPictures) + "topic/" + t.id + ".jpg";
        covers.push_back(decoded(body(feeds->get(target, kHost))));
        EXPECT_GE(mainColours(covers.back()), 15u) << t.keyword;
    }
    ASSERT_GE(covers.size(), 3u);
    EXPECT_GT(apart(covers[0], covers[1]), 15.0);
    EXPECT_GT(apart(covers[1], covers[2]), 15.0);
}

TEST_F(DemoPicturesTest, TheCouponIsACardAndTheGifMoves) {
    data.restaurants.front().coupons = {{"880", "到店8.8折", "凭券八八折", "1", "1", "0"}, {"881", "满100减20", "", "1", "1", "0"}};
    devserver::DetailService detail(data, feeds);
    const Pixels a = decoded(body(detail.get(std::string(devserver::DetailService::kPictures) + "coupon/880.jpg", kHost)));
    const Pixels b = decoded(body(detail.get(std::string(devserver::DetailService::kPictures) + "coupon/881.jpg", kHost)));
    ASSERT_GT(a.width, 0);
    EXPECT_GE(mainColours(a), 12u);
    EXPECT_GT(apart(a, b), 3.0);  // each says its own offer

    for (const char* name : {"steam.gif", "sizzle.gif"}) {
        SCOPED_TRACE(name);
        auto gif = devserver::promoReply(std::string("/demo/gif/") + name, "h:1");
        ASSERT_TRUE(gif);
        auto frames = kit::Image::decodeGif(gif->body);
        ASSERT_GE(frames.size(), 6u);
        std::vector<Pixels> drawn;
        for (const auto& f : frames) drawn.push_back(fromImage(*f.image));
        EXPECT_GE(drawn[0].width, 200);
        EXPECT_GE(mainColours(drawn[0]), 14u);
        for (size_t i = 0; i < drawn.size(); ++i) {
            // Something moves between each frame and the next, and the last leads back to the first.
            const Pixels& next = drawn[(i + 1) % drawn.size()];
            size_t changed = 0;
            for (size_t k = 0; k < next.rgb.size(); ++k) changed += std::abs(int(next.rgb[k]) - int(drawn[i].rgb[k])) > 24;
            EXPECT_GT(changed, next.rgb.size() / 200) << "frame " << i;
        }
    }
}

TEST_F(DemoPicturesTest, MembersHaveFacesOfTheirOwnWhereverTheyShow) {
    devserver::AccountService accounts("salt");
    std::vector<Pixels> faces;
    for (const char* uid : {"100001", "100002", "100003"}) {
        const Pixels own = decoded(body(accounts.handle({"GET", std::string("/0/") + uid + "_64.jpg", kHost, "", "", {}})));
        ASSERT_EQ(own.width, 64) << uid;
        EXPECT_GE(mainColours(own), 8u) << uid;
        faces.push_back(own);
        // The friend lists' and the feeds' small picture of the same member is the same face.
        const std::string feedFace = body(posting->handle({"GET", std::string("/demo/avatars/feed_") + uid, kHost, "", "", {}}));
        EXPECT_EQ(feedFace, body(posting->handle({"GET", std::string("/demo/avatars/vexa_") + uid + ".png", kHost, "", "", {}})));
        const Pixels small = decoded(feedFace);
        ASSERT_GT(small.width, 0) << uid;
        EXPECT_LT(apart(own, small), 12.0) << uid;
    }
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j) EXPECT_GT(apart(faces[i], faces[j]), 10.0) << i << " and " << j;
}

}  // namespace razoz::test
