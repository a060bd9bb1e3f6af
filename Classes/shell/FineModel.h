#pragma once
// One application of the featured-apps screen.
#include <string>

struct FineModel {
    std::string fineName;
    // An icon URL for the service's entries, a bundle image name for the maker's own.
    std::string fineImg;
    // Opened with the system when the row is touched.
    std::string fineDownUrl;
    std::string fineInfo;
};
