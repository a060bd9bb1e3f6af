/*
 * Wraps libcrypto's one-shot digest, HMAC, Base64 and random-byte calls behind string helpers.
 * Digests and HMACs come back as raw bytes, with hex variants built on hex(); a failed libcrypto
 * call is logged and yields an empty string. Base64 decoding validates the text itself before
 * handing it to libcrypto, and uuid and isUuid share the 8-4-4-4-12 text layout.
 */
#include "kit/foundation/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <random>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

std::string digest(const EVP_MD* md, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The length comes from the algorithm: 16 bytes for MD5, 20 for SHA-1.
    if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) {
        Log::error("digest failed");
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string_view view(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isBase64Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

std::string Digest::hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High nibble first: the byte 0xAB becomes "ab".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Digest::md5Hex(std::string_view bytes) { return hex(digest(EVP_md5(), bytes)); }
std::string Digest::md5Hex(const std::vector<uint8_t>& bytes) { return md5Hex(view(bytes)); }
std::string Digest::sha1(std::string_view bytes) { return digest(EVP_sha1(), bytes); }
std::string Digest::sha1Hex(std::string_view bytes) { return hex(sha1(bytes)); }

std::string Digest::hmacSha1(std::string_view key, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, &len)) {
        Log::error("HMAC-SHA1 failed");
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string Digest::hmacSha1Hex(std::string_view key, std::string_view bytes) { return hex(hmacSha1(key, bytes)); }

std::string Digest::base64Encode(std::string_view bytes) {
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // writes: 5 bytes need 8 characters and a 9-byte buffer, and the resize then drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::string Digest::base64Encode(const std::vector<uint8_t>& bytes) { return base64Encode(view(bytes)); }

std::optional<std::string> Digest::base64Decode(std::string_view text) {
    // Own strict check first: libcrypto's decoder skips some junk silently.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // Whitespace is dropped wherever it appears, not only between groups.
        if (isBase64Space(c)) continue;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) return std::nullopt;
        clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    // In "QQ==" the first '=' is at 2, leaving two pad characters, which passes; "Q===" leaves
    // three and "QQ=A" has a letter after the padding, so both fail.
    size_t pad = clean.find('=');
    if (pad != std::string::npos) {
        // Padding only at the very end, at most two.
        if (clean.size() - pad > 2 || clean.find_first_not_of('=', pad) != std::string::npos) return std::nullopt;
    }
    // Empty or whitespace-only input decodes to no bytes.
    if (clean.empty()) return std::string();
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes.
    size_t padCount = pad == std::string::npos ? 0 : clean.size() - pad;
    // Each group decodes to 3 bytes, so "QQ==" gives n = 3 and, less its two pad characters, 1
    // byte.
    out.resize(static_cast<size_t>(n) - padCount);
    return out;
}

std::string Digest::uuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        // The identifier only needs to be unique, not secret.
        std::random_device rd;
        for (auto& c : b) c = static_cast<unsigned char>(rd());
    }
    // Marks the UUID as version 4 (high nibble of byte 6) and as the standard variant (top bits 10
    // of byte 8).
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

bool Digest::isUuid(std::string_view t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        // The dash positions match what uuid() emits; either letter case passes, and the version
        // bits are not checked.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace kit
