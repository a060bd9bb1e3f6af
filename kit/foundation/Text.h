#pragma once
// Small text helpers: the missing-object text, locale-independent numbers, UTF-8 checks.
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// What the platform prints for a missing object; used wherever such a value reaches
// a wire or a file.
inline constexpr std::string_view kNullText = "(null)";

namespace text {

// The text, or kNullText when there is none.
std::string orNull(const std::string* value);
std::string orNull(const std::optional<std::string>& value);

// printf-style formatting that always uses the C locale ("%f" never gets a comma),
// for URLs, file names and log lines.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Same as "%.<decimals>f" ("%f" is six decimals).
std::string fixed(double value, int decimals = 6);
// Shortest text that reads back as the same double ("0.1", "1e+20", "nan").
std::string shortest(double value);

bool isValidUtf8(std::string_view bytes);
// Replaces each byte that starts no valid sequence with U+FFFD; valid text is unchanged.
std::string fixUtf8(std::string_view bytes);

}  // namespace text
}  // namespace kit
