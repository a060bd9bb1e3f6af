#pragma once
// A position fix: where, how sure, and when (seconds since 1970 by kit::Clock).
namespace kit {

struct Location {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;  // metres; negative means invalid
    double timestamp = 0;

    // Great-circle distance in metres.
    double distanceFrom(const Location& other) const;
};

}  // namespace kit
