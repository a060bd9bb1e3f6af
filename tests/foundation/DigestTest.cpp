/*
 * Checks the digest helpers against fixed known answers for MD5, SHA-1 and HMAC-SHA1. It runs
 * base64 both ways and expects malformed text to be refused. It also checks that random UUIDs are
 * well formed, version 4, uppercase and distinct.
 */
#include <gtest/gtest.h>

#include <set>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Value.h"

using namespace kit;

TEST(Digest, KnownVectors) {
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Digest::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest::md5Hex(fox), "9e107d9d372bb6826bd81d3542a419d6");
    // Bytes and a string with the same content give the same digest.
    EXPECT_EQ(Digest::md5Hex(Bytes{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    // The string is built with length 3, so the embedded NUL is hashed rather than ending the
    // input.
    EXPECT_EQ(Digest::md5Hex(std::string("a\0b", 3)), Digest::md5Hex(Bytes{'a', 0, 'b'}));
    EXPECT_EQ(Digest::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The raw SHA-1 is 20 bytes; the hex form doubles that to 40 characters.
    EXPECT_EQ(Digest::sha1("abc").size(), 20u);
    EXPECT_EQ(Digest::hmacSha1Hex("Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(Digest::hmacSha1Hex("key", fox), "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9");
    // An empty key and an empty message still give a digest.
    EXPECT_EQ(Digest::hmacSha1Hex("", ""), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(Digest, Base64BothWaysAndBadText) {
    // Covers each remainder: 1 leftover byte gives two "=", 2 give one, and 3 give none. The last
    // row uses bytes that encode to '/' and '+'.
    const std::pair<std::string, std::string> table[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (auto& [plain, encoded] : table) {
        EXPECT_EQ(Digest::base64Encode(plain), encoded);
        EXPECT_EQ(Digest::base64Decode(encoded), plain) << encoded;
    }
    // CR and LF inside the text are skipped.
    EXPECT_EQ(Digest::base64Decode("Zm9v\r\nYmFy"), "foobar");  // line breaks as mail and PEM have them
    // Refused: a length that is not a multiple of 4, a foreign character, padding inside, too much
    // padding, leading padding, and data after padding.
    for (const char* bad : {"Zm9", "Zm9v!", "Z=9v", "Zg===", "=Zg=", "Zm9vYg=a"}) {
        EXPECT_FALSE(Digest::base64Decode(bad)) << bad;
    }
}

TEST(Digest, UuidsAreWellFormedVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string u = Digest::uuid();
        ASSERT_TRUE(Digest::isUuid(u)) << u;
        // Index 14 holds the version digit, and index 19 the variant, one of 8, 9, A or B.
        EXPECT_EQ(u[14], '4');
        EXPECT_NE(std::string("89AB").find(u[19]), std::string::npos) << u;
        EXPECT_EQ(u.find_first_of("abcdef"), std::string::npos) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 100u);
    // Refused: one digit short, a wrong separator, and a non-hex character.
    EXPECT_FALSE(Digest::isUuid("0F3C9A4E-5B1D-4C2A-9E7F-1A2B3C4D5E6"));
    EXPECT_FALSE(Digest::isUuid("0F3C9A4E05B1D-4C2A-9E7F-1A2B3C4D5E6F"));
    EXPECT_FALSE(Digest::isUuid("0F3C9A4E-5B1D-4C2A-9E7F-1A2B3C4D5E6G"));
}
