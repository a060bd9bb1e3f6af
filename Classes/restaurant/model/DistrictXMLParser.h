#pragma once
// Districts of a city and areas of a district: "food_iphone/area.php". Entries carry "next"
// ("0": no finer level).
#include <memory>
#include <string>

#include "Classes/restaurant/model/CatalogueXMLParser.h"

class DistrictXMLParser : public CatalogueReader<District> {
public:
    static std::shared_ptr<DistrictXMLParser> create();

    void getDistrictList(const std::string& cityKey);
    void getAreaList(const std::string& cityKey, const std::string& districtKey);
    // The fixed sample query of one area in 广州.
    void start() override;

    static std::string urlForDistricts(const std::string& cityKey);
    static std::string urlForAreas(const std::string& cityKey, const std::string& districtKey);

protected:
    DistrictXMLParser();
};
using DistrictXMLParserPtr = std::shared_ptr<DistrictXMLParser>;
