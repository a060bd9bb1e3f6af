/*
 * Reads and rewrites the EXIF APP1 segment of a JPEG, limited to the orientation and the GPS
 * position. headerSegments walks the marker segments before the scan. read wraps each EXIF APP1 in
 * a Tiff view, whose ifd lists bounds-checked entries and whose rationals and ascii decode their
 * values; each property is taken from the first block that holds it. write has buildTiff lay out a
 * fresh little-endian TIFF through Writer at offsets computed in advance. It then splices that
 * TIFF in after any leading APP0 segments, drops the old EXIF blocks and copies everything from
 * the scan onward unchanged.
 */
#include "kit/graphics/Exif.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kit {
namespace {


constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagGpsIfd = 0x8825;
constexpr uint16_t kTypeByte = 1, kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5;

// --- reading: a bounds-checked view of the TIFF structure in either byte order
struct Tiff {
    std::string_view d;
    bool little = true;

    // Tests that off..off+n lies inside d without computing off+n, so a huge offset read from the
    // file cannot wrap around; the other readers assume the caller has checked this.
    bool has(size_t off, size_t n) const { return off <= d.size() && n <= d.size() - off; }
    uint16_t u16(size_t off) const {
        auto b = reinterpret_cast<const uint8_t*>(d.data()) + off;
        return little ? uint16_t(b[0] | b[1] << 8) : uint16_t(b[0] << 8 | b[1]);
    }
    uint32_t u32(size_t off) const {
        auto b = reinterpret_cast<const uint8_t*>(d.data()) + off;
        return little ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                      : uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    }

    // One IFD entry after validation; entries whose type is unknown or whose value would run
    // outside d are never produced.
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        size_t valueOffset;  // where the value is (inline or pointed to); checked
    };

    // The entries of the IFD at off; empty when it does not fit.
    std::vector<Entry> ifd(size_t off) const {
        std::vector<Entry> out;
        if (!has(off, 2)) return out;
        const uint16_t n = u16(off);
        if (!has(off + 2, size_t(n) * 12)) return out;
        for (uint16_t i = 0; i < n; ++i) {
            const size_t e = off + 2 + size_t(i) * 12;
            Entry entry{u16(e), u16(e + 2), u32(e + 4), e + 8};
            static const size_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
            const size_t unit = entry.type < 13 ? kSizes[entry.type] : 0;
            if (unit == 0) continue;
            const uint64_t bytes = uint64_t(unit) * entry.count;
            if (bytes > 4) entry.valueOffset = u32(e + 8);
            // The 64-bit size is compared with d.size() first, so the cast to size_t cannot
            // truncate a huge count into a small, passing size.
            if (bytes > d.size() || !has(entry.valueOffset, size_t(bytes))) continue;
            out.push_back(entry);
        }
        return out;
    }

    // Sums count rationals, each worth 1/60 of the one before, as degrees, minutes and seconds:
    // 52/1, 30/1, 45/1 gives 52 + 0.5 + 0.0125 = 52.5125. Any zero denominator gives nothing.
    std::optional<double> rationals(const Entry& e, int count) const {
        if (e.type != kTypeRational || e.count < uint32_t(count)) return std::nullopt;
        double total = 0, scale = 1;
        for (int i = 0; i < count; ++i) {
            const uint32_t num = u32(e.valueOffset + size_t(i) * 8), den = u32(e.valueOffset + size_t(i) * 8 + 4);
            if (den == 0) return std::nullopt;
            total += double(num) / double(den) / scale;
            scale *= 60;
        }
        return total;
    }
    // Copies count bytes and cuts at the first NUL, so a padded "N\0" yields "N".
    std::string ascii(const Entry& e) const {
        if (e.type != kTypeAscii || e.count == 0) return {};
        std::string s(d.substr(e.valueOffset, e.count));
        return s.substr(0, s.find('\0'));
    }
};

// --- writing: little-endian TIFF
struct Writer {
    std::string out;
    void u16(uint16_t v) {
        out += char(v & 0xff);
        out += char(v >> 8);
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    }
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset) {
        u16(tag);
        u16(type);
        u32(count);
        u32(valueOrOffset);
    }
    // Copies four raw bytes into the value field; callers put shorter values first and pad with
    // zeros.
    void entryInline(uint16_t tag, uint16_t type, uint32_t count, const char bytes[4]) {
        u16(tag);
        u16(type);
        u32(count);
        out.append(bytes, 4);
    }
    // Negative, NaN and infinite values become 0, and an overflowing numerator is clamped to the
    // largest uint32. For example, 12.34567 with denominator 10000 gives 123457/10000.
    void rational(double value, uint32_t denominator) {
        if (!std::isfinite(value) || value < 0) value = 0;
        const double num = std::round(value * denominator);
        u32(num > 4294967295.0 ? 4294967295u : uint32_t(num));
        u32(denominator);
    }
};

// IFD0 sits at offset 8 and takes 2 count bytes, 12 per entry and a 4-byte zero link. The GPS IFD
// follows directly, and its rationals come after it. With both properties present: ifd0Size = 30,
// gpsIfd = 38, data = 38 + 2 + 84 + 4 = 128, so latitude is at 128, longitude at 152 and altitude
// at 176.
std::string buildTiff(const ExifProperties& p) {
    Writer w;
    w.out = "II";
    w.u16(42);
    w.u32(8);
    const uint16_t ifd0Count = uint16_t((p.orientation ? 1 : 0) + (p.gps ? 1 : 0));
    const uint32_t ifd0Size = 2 + 12u * ifd0Count + 4;
    const uint32_t gpsIfd = 8 + ifd0Size;
    w.u16(ifd0Count);
    // Tags in ascending order, as readers expect.
    if (p.orientation) {
        // A little-endian short keeps its low byte first, so orientations 1..8 are the first byte
        // with a zero high byte.
        const char v[4] = {char(p.orientation), 0, 0, 0};
        w.entryInline(kTagOrientation, kTypeShort, 1, v);
    }
    if (p.gps) w.entry(kTagGpsIfd, kTypeLong, 1, gpsIfd);
    w.u32(0);
    if (!p.gps) return w.out;

    const ExifGps& g = *p.gps;
    constexpr uint16_t kGpsCount = 7;
    const uint32_t data = gpsIfd + 2 + 12u * kGpsCount + 4;
    const char version[4] = {2, 2, 0, 0};
    // Any reference other than "S" (or "W") is written as the northern (or eastern) one.
    const char latRef[4] = {g.latitudeRef == "S" ? 'S' : 'N', 0, 0, 0};
    const char lonRef[4] = {g.longitudeRef == "W" ? 'W' : 'E', 0, 0, 0};
    const char altRef[4] = {char(g.altitudeRef == 1 ? 1 : 0), 0, 0, 0};
    w.u16(kGpsCount);
    w.entryInline(0x0000, kTypeByte, 4, version);
    w.entryInline(0x0001, kTypeAscii, 2, latRef);
    w.entry(0x0002, kTypeRational, 3, data);
    w.entryInline(0x0003, kTypeAscii, 2, lonRef);
    w.entry(0x0004, kTypeRational, 3, data + 24);
    w.entryInline(0x0005, kTypeByte, 1, altRef);
    w.entry(0x0006, kTypeRational, 1, data + 48);
    w.u32(0);
    // Three rationals of 8 bytes per angle, 24 bytes in all, which is why longitude's offset is
    // data + 24.
    for (double angle : {g.latitude, g.longitude}) {
        const auto dms = exif::toDms(angle);
        w.rational(dms.degrees, 1);
        w.rational(dms.minutes, 1);
        w.rational(dms.seconds, 10000);
    }
    // Stored as an absolute value; the sign travels in altRef.
    w.rational(std::fabs(g.altitude), 1000);
    return w.out;
}

// pos is the segment's 0xFF; skipping the marker and the length puts the identifier at pos + 4.
// Requiring len >= 10 keeps its 6 bytes inside the segment.
bool isExifApp1(std::string_view jpeg, size_t pos, size_t len) {
    return len >= 10 && std::memcmp(jpeg.data() + pos + 4, "Exif\0\0", 6) == 0;
}

// The segments before the scan: (marker position, total length). Nothing when malformed.
struct Segment {
    // size counts the 2 marker bytes plus the length field's value, which already includes the
    // field itself.
    size_t pos, size;
    uint8_t marker;
};
// The segments before the first scan. A reader may look at the first part of a file only:
// with untilEnd, the segments wholly within the data are given when it ends before the scan.
std::optional<std::vector<Segment>> headerSegments(std::string_view jpeg, size_t& scanStart, bool untilEnd = false) {
    auto b = reinterpret_cast<const uint8_t*>(jpeg.data());
    if (jpeg.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::vector<Segment> out;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (b[pos] != 0xFF) return std::nullopt;
        // Any number of 0xFF fill bytes may stand before a marker; the last 0xFF is its own.
        while (pos + 1 < jpeg.size() && b[pos + 1] == 0xFF) ++pos;
        if (pos + 4 > jpeg.size()) break;
        const uint8_t marker = b[pos + 1];
        if (marker == 0xDA || marker == 0xD9) {
            scanStart = pos;
            return out;
        }
        const size_t len = size_t(b[pos + 2]) << 8 | b[pos + 3];
        if (len < 2) return std::nullopt;
        // A segment reaching past the data counts as truncation, not as malformation.
        if (pos + 2 + len > jpeg.size()) break;
        out.push_back({pos, 2 + len, marker});
        pos += 2 + len;
    }
    if (untilEnd) return out;
    return std::nullopt;
}

}  // namespace

// Example: (-33.9, 151.2, -5) gives 33.9 "S", 151.2 "E", altitude 5 with altitudeRef 1.
ExifGps ExifGps::fromSigned(double latitude, double longitude, double altitude) {
    ExifGps g;
    g.latitude = std::fabs(latitude);
    g.latitudeRef = latitude < 0 ? "S" : "N";
    g.longitude = std::fabs(longitude);
    g.longitudeRef = longitude < 0 ? "W" : "E";
    g.altitude = std::fabs(altitude);
    g.altitudeRef = altitude < 0 ? 1 : 0;
    return g;
}

// Example: 52.5125 gives 52 degrees, rest 30.75, 30 minutes, then 0.75 × 60 = 45 seconds.
exif::Dms exif::toDms(double angle) {
    const double a = std::fabs(angle);
    const double degrees = std::floor(a);
    const double rest = (a - degrees) * 60;
    const double minutes = std::floor(rest);
    return {degrees, minutes, (rest - minutes) * 60};
}

std::optional<ExifProperties> exif::read(std::string_view jpeg) {
    size_t scan = 0;
    // Only the segment that holds the EXIF is read; the data may end after it.
    auto segments = headerSegments(jpeg, scan, true);
    if (!segments) return std::nullopt;
    // A file may carry several EXIF blocks (an empty one an editor left, then the camera's):
    // each property comes from the first block that holds it. The decoder turns its pixels by
    // this same reading, so a header's size and the decoded picture always agree.
    ExifProperties props;
    for (const auto& s : *segments) {
        if (s.marker != 0xE1 || !isExifApp1(jpeg, s.pos, s.size)) continue;
        // The TIFF starts after the marker (2), the length (2) and the 6-byte identifier.
        Tiff t{jpeg.substr(s.pos + 10, s.size - 10)};
        if (!t.has(0, 8)) continue;
        if (t.d.substr(0, 2) == "MM") t.little = false;
        else if (t.d.substr(0, 2) != "II") continue;
        // Must match the 42 that buildTiff writes after the byte-order mark.
        if (t.u16(2) != 42) continue;
        for (const auto& e : t.ifd(t.u32(4))) {
            if (e.tag == kTagOrientation && e.type == kTypeShort) {
                const int o = t.u16(e.valueOffset);
                // Out-of-range values are ignored, so a later block can still supply the
                // orientation.
                if (o >= 1 && o <= 8 && props.orientation == 0) props.orientation = o;
            } else if (e.tag == kTagGpsIfd && e.type == kTypeLong && !props.gps) {
                ExifGps g;
                bool lat = false, lon = false;
                for (const auto& ge : t.ifd(t.u32(e.valueOffset))) {
                    switch (ge.tag) {
                        case 1: g.latitudeRef = t.ascii(ge); break;
                        case 2:
                            if (auto v = t.rationals(ge, 3)) g.latitude = *v, lat = true;
                            break;
                        case 3: g.longitudeRef = t.ascii(ge); break;
                        case 4:
                            if (auto v = t.rationals(ge, 3)) g.longitude = *v, lon = true;
                            break;
                        case 5:
                            if (ge.type == kTypeByte) g.altitudeRef = uint8_t(t.d[ge.valueOffset]);
                            break;
                        case 6:
                            if (auto v = t.rationals(ge, 1)) g.altitude = *v;
                            break;
                        default: break;
                    }
                }
                if (lat && lon) props.gps = g;
            }
        }
        // Stops scanning blocks once both properties are found.
        if (props.orientation != 0 && props.gps) break;
    }
    return props;
}

std::optional<std::string> exif::write(std::string_view jpeg, const ExifProperties& properties) {
    size_t scan = 0;
    // Unlike read, the whole header through the scan must be present, because everything after
    // scan is copied back.
    auto segments = headerSegments(jpeg, scan);
    if (!segments) return std::nullopt;
    const std::string tiff = buildTiff(properties);
    // The APP1 length field counts itself (2), the identifier (6) and the TIFF, and has to fit in
    // 16 bits.
    const size_t app1Length = 2 + 6 + tiff.size();
    if (app1Length > 0xFFFF) return std::nullopt;

    std::string out(jpeg.substr(0, 2));
    size_t i = 0;
    // JFIF wants its APP0 first; EXIF goes right after it.
    for (; i < segments->size() && (*segments)[i].marker == 0xE0; ++i) out += jpeg.substr((*segments)[i].pos, (*segments)[i].size);
    out += "\xFF\xE1";
    out += char(app1Length >> 8);
    out += char(app1Length & 0xff);
    out.append("Exif\0\0", 6);
    out += tiff;
    for (; i < segments->size(); ++i) {
        const auto& s = (*segments)[i];
        // Every old EXIF APP1 is dropped; other APP1 segments stay in their original order.
        if (s.marker == 0xE1 && isExifApp1(jpeg, s.pos, s.size)) continue;  // the old block
        out += jpeg.substr(s.pos, s.size);
    }
    out += jpeg.substr(scan);
    return out;
}

}  // namespace kit
