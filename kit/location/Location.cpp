/*
 * Measures the distance between two positions with the haversine formula on a sphere of radius
 * 6371008.8 metres.
 */
#include "kit/location/Location.h"

#include <cmath>

namespace kit {

double Location::distanceFrom(const Location& other) const {
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (other.latitude - latitude) * kRad;
    const double dLon = (other.longitude - longitude) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(latitude * kRad) * std::cos(other.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // atan2 of sqrt(a) and sqrt(1 - a) keeps the angle accurate for tiny and near-opposite
    // separations; one degree of latitude gives about 111 km.
    return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace kit
