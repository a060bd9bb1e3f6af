/*
 * Checks kit::Value and KeyedArchive: every kind of value must come back from its own JSON with
 * the same content and type, bad JSON or bad tagged payloads must parse to nothing, and very deep
 * nesting must be refused rather than recursed into. Numbers convert between integer and double,
 * while other kinds refuse to convert. The archive test writes a dictionary to a file, reads it
 * back, then damages the file and expects nothing plus one log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Value.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

TEST(Value, EveryKindReadsBackAsItselfFromJson) {
    // JSON has no literal for infinity, so these cases check that toJson writes infinities in a
    // form fromJson reads back.
    const double inf = std::numeric_limits<double>::infinity();
    const Value cases[] = {
        Value(),
        Value(true),
        Value(-42),
        Value(9007199254740993LL),  // beyond a double's exact integers
        Value(3.0),                 // stays a double, not an integer
        Value(0.1),
        Value(inf),
        Value(-inf),
        Value("中文 \"quoted\""),
        Value(Bytes{0, 0xff, 0x10}),
        Value::date(1362139200.5),
        Value::array({1, "a", Value::array({})}),
        Value::dict({{"$data", "not bytes"}}),  // a one-key "$" dictionary is not mistaken for a tag
        Value::dict({{"$date", 1}, {"x", 2}}),
        Value::dict({{"$dict", Value::dict({{"$data", 1}})}}),
    };
    // Equality alone would let 3.0 come back as the integer 3, so the type is compared as well.
    for (const auto& v : cases) {
        auto back = Value::fromJson(v.toJson());
        ASSERT_TRUE(back) << v.toJson();
        EXPECT_EQ(*back, v) << v.toJson();
        EXPECT_EQ(back->type(), v.type()) << v.toJson();
    }
    // NaN is checked apart from the others because it never equals itself, so EXPECT_EQ would fail
    // even on a perfect round trip.
    auto nan = Value::fromJson(Value(std::nan("")).toJson());
    ASSERT_TRUE(nan && nan->asDouble());
    EXPECT_TRUE(std::isnan(*nan->asDouble()));
}

TEST(Value, MalformedJsonOrTagsAreNothing) {
    // The inputs cover an empty text, an unclosed object, a trailing comma, and each tag carrying
    // a payload of the wrong kind.
    for (const char* text : {"", "{", "[1,]", "{\"$data\": \"@@@\"}", "{\"$date\": \"soon\"}",
                             "{\"$double\": \"big\"}", "{\"$dict\": []}"}) {
        EXPECT_FALSE(Value::fromJson(text)) << text;
    }
    // A hostile file nested beyond reason is refused, not a stack overflow.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A depth of 200 is accepted and a depth of 100000 is refused, so the nesting limit lies
    // between the two.
    EXPECT_FALSE(Value::fromJson(deep));
    const std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(Value::fromJson(fine));
}

TEST(Value, NumbersConvertButOtherKindsDoNot) {
    // Doubles convert to integers by cutting toward zero: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value(-2.9).asInt(), -2);
    // 1e300 lies far outside the 64-bit integer range, so asInt gives nothing rather than a
    // wrapped value.
    EXPECT_FALSE(Value(1e300).asInt());
    EXPECT_EQ(Value(5).asDouble(), 5.0);
    EXPECT_EQ(Value(std::size_t{7}).asInt(), 7);
    // ~0ULL is 18446744073709551615, above the largest signed 64-bit integer, so the Value stores
    // it as a double.
    EXPECT_EQ(Value(~0ULL).type(), Value::Type::Double);  // too big for an integer
    EXPECT_FALSE(Value(true).asInt());
    EXPECT_FALSE(Value("1").asDouble());
    EXPECT_FALSE(Value::date(1).asDouble());

    // set succeeds on a default-constructed Value and makes the key findable, while on a string it
    // fails and leaves the value unchanged.
    Value d;
    EXPECT_TRUE(d.set("a", 1));
    ASSERT_TRUE(d.find("a"));
    EXPECT_EQ(d.find("a")->asInt(), 1);
    // Assigning a member over its own container.
    Value nested = Value::array({Value::array({true, "x"})});
    // The source lives inside the value being overwritten, so assignment has to take its copy
    // before the old contents go.
    nested = nested.asArray()->at(0);
    EXPECT_EQ(nested, Value::array({true, "x"}));
    nested = nested.asArray()->at(0);
    EXPECT_EQ(nested, Value(true));
    Value moved = Value::dict({{"k", "text"}});
    // The moved-from member belongs to the very dictionary being replaced; the move must still
    // leave the result holding the text.
    moved = std::move(moved.asDict()->at("k"));
    EXPECT_EQ(moved, Value("text"));

    Value s("text");
    EXPECT_FALSE(s.set("a", 1));
    EXPECT_EQ(s, Value("text"));
}

TEST(KeyedArchive, RoundTripAndCorruptFileIsNothingWithALogLine) {
    razoz::test::TempHome home;
    const std::string path = files::join(Paths::documents(), "beauty_camera_frame_name_info_20130217");
    // A file that does not exist reads as nothing.
    EXPECT_FALSE(KeyedArchive::unarchiveObjectWithFile(path));  // missing

    Value names = Value::dict({{"frame_01.png", "经典"}, {"frame_02.png", "胶片"}});
    ASSERT_TRUE(KeyedArchive::archiveRootObject(names, path));
    EXPECT_EQ(KeyedArchive::unarchiveObjectWithFile(path), names);

    razoz::test::LogCapture log;
    // The archive is overwritten with JSON cut off partway through a string.
    ASSERT_TRUE(files::writeAtomic(path, "{\"frame_01.png\": \"经"));
    EXPECT_FALSE(KeyedArchive::unarchiveObjectWithFile(path));
    const auto logged = log.lines();
    // The corrupt read logs exactly one line, and that line contains the word corrupt.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("corrupt"), std::string::npos);
}
