/*
 * Turns the labels of a tile into a JSON array with one object per category, in the map's order of
 * names, each holding a single group of point labels.
 */
#include "service/payload/LabelDocument.h"

#include <algorithm>

#include "service/Json.h"

namespace orvex::service::payload {

namespace {

constexpr std::size_t kShortestDocument = 50;

Json::Value toJson(const PointLabel& label) {
    return object({{"id", label.id},
                   {"sid", std::to_string(label.style)},
                   {"score", Json::Int64(label.score)},
                   {"x", label.longitude},
                   {"y", label.latitude},
                   {"dpNames", arrayOf(label.lines)}});
}

}  // namespace

std::string writeLabelDocument(const LabelCategories& categories) {
    Json::Value root(Json::arrayValue);
    for (const auto& [name, labels] : categories) {
        Json::Value group = object({{"idType", name}, {"labelType", "point"}});
        for (const PointLabel& label : labels) {
            group["labels"].append(toJson(label));
        }
        root.append(object({{"category", name}, {"groups", array({group})}}));
    }
    std::string text = toText(root);
    // Taking the larger size means that this never cuts the text. Trailing spaces are legal JSON
    // whitespace, so a padded document still parses.
    text.resize(std::max(text.size(), kShortestDocument), ' ');
    return text;
}

}  // namespace orvex::service::payload
