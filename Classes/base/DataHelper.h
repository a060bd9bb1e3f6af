#pragma once
// Bytes as text (the push-token registration sends the device token this way).
#include <string>
#include <string_view>

class DataHelper {
public:
    DataHelper() = delete;
    // "%02X" per byte, in order.
    static std::string stringWithHexBytes(std::string_view bytes);
};
