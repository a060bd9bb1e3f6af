#pragma once
// Digests, HMAC, Base64 and random identifiers (libcrypto underneath).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Digest {
public:
    // Lower-case hex of the digest of the bytes.
    static std::string md5Hex(std::string_view bytes);
    static std::string md5Hex(const std::vector<uint8_t>& bytes);
    static std::string sha1Hex(std::string_view bytes);
    // Raw 20-byte digests.
    static std::string sha1(std::string_view bytes);
    static std::string hmacSha1(std::string_view key, std::string_view bytes);
    static std::string hmacSha1Hex(std::string_view key, std::string_view bytes);

    // Lower-case hex of any bytes.
    static std::string hex(std::string_view bytes);

    // Standard alphabet, padded, no line breaks.
    static std::string base64Encode(std::string_view bytes);
    static std::string base64Encode(const std::vector<uint8_t>& bytes);
    // Accepts line breaks and spaces between groups; anything else invalid is nothing.
    static std::optional<std::string> base64Decode(std::string_view text);

    // A random (version 4) UUID in its usual upper-case text form,
    // e.g. "0F3C9A4E-5B1D-4C2A-9E7F-1A2B3C4D5E6F".
    static std::string uuid();
    static bool isUuid(std::string_view text);
};

}  // namespace kit
