/*
 * Reads the city of a position as City records, keyed by "key" and named from "address".
 * getCityWithLatitude builds the query URL, logs it and downloads it.
 */
#include "Classes/restaurant/model/CurrentCityXMLParser.h"

#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"

CurrentCityXMLParser::CurrentCityXMLParser()
    : CatalogueReader<City>({"city", {{"key", &Location::key}, {"address", &Location::name}}, &makeRecord}) {}

std::shared_ptr<CurrentCityXMLParser> CurrentCityXMLParser::create() {
    return std::shared_ptr<CurrentCityXMLParser>(new CurrentCityXMLParser());
}

// Coordinates pass through as text; escaping each one keeps a stray "&" in either from starting
// another parameter.
std::string CurrentCityXMLParser::urlFor(const std::string& latitude, const std::string& longitude) {
    return feedUrl("food_iphone/getCityByGPS.php?lat=" + kit::url::escapeValue(latitude) +
                   "&long=" + kit::url::escapeValue(longitude));
}

void CurrentCityXMLParser::getCityWithLatitude(const std::string& latitude, const std::string& longitude) {
    const std::string url = urlFor(latitude, longitude);
    // The URL carries the device's position.
    kit::Log::debug("getCityByGPS: " + url);
    downloadAndParse(url);
}
