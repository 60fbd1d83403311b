#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvex::service::payload {

struct PointLabel {
    std::string id;
    int style = 1;
    std::int64_t score = 0;  ///< The higher one wins where two labels overlap.
    double longitude = 0;    ///< Degrees.
    double latitude = 0;
    std::vector<std::string> lines;
};

/// Point labels under the names of their style categories.
using LabelCategories = std::map<std::string, std::vector<PointLabel>>;

/// The JSON document of one label tile, long enough to be read and cached even without labels.
std::string writeLabelDocument(const LabelCategories& categories);

}  // namespace orvex::service::payload
