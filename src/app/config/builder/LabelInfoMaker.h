/*
 * Declares stateless translations from document words to label placement values; `MakePolicyData`
 * combines the three lookups into one policy.
 */
#pragma once

#include <json/forwards.h>

#include <string_view>

#include "geometry/label/policy/PolicyData.h"

namespace orvex::app::config::builder {

/// The words in which documents give the rules of label placement.
struct LabelInfoMaker {
    using CompetitionType = geometry::label::policy::CompetitionType;
    using CompetitionUnit = geometry::label::policy::CompetitionUnit;
    using CollectionType = geometry::label::policy::CollectionType;

    static CompetitionType GetPoiCompetitionType(std::string_view word);
    // Only "icon_first" selects `IconFirst`.
    static CompetitionUnit GetPoiCompetitionUnit(std::string_view word);
    // Only "internal" selects `Internal`.
    static CollectionType GetPoiCollectionType(std::string_view word);

    // Expects a JSON object or null; jsoncpp does not allow lookup by key on other values.
    static geometry::label::policy::PolicyData MakePolicyData(const Json::Value& policy);
};

}  // namespace orvex::app::config::builder
