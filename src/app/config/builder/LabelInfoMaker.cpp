/*
 * Translates a label policy from a document into `PolicyData`. Unknown words raise no error but
 * fall back to a default, so a misspelt one goes unnoticed.
 */
#include "app/config/builder/LabelInfoMaker.h"

#include <json/value.h>

#include "app/config/builder/Words.h"

namespace orvex::app::config::builder {

LabelInfoMaker::CompetitionType LabelInfoMaker::GetPoiCompetitionType(std::string_view word) {
    using enum geometry::label::policy::deployment::CompetitionType;
    // `None` is the fallback for a word that the table lacks, the empty one included.
    return LookUp(word, None,
                  {{"all", All},
                   {"upper", Upper},
                   {"upper-lower", UpperLower},
                   {"upper-same", UpperSame},
                   {"same", Same},
                   {"same-lower", SameLower},
                   {"lower", Lower}});
}

LabelInfoMaker::CompetitionUnit LabelInfoMaker::GetPoiCompetitionUnit(std::string_view word) {
    return word == "icon_first" ? CompetitionUnit::IconFirst : CompetitionUnit::IconWithText;
}

LabelInfoMaker::CollectionType LabelInfoMaker::GetPoiCollectionType(std::string_view word) {
    return word == "internal" ? CollectionType::Internal : CollectionType::External;
}

geometry::label::policy::PolicyData LabelInfoMaker::MakePolicyData(const Json::Value& policy) {
    // A key that is absent reads as null, which jsoncpp turns into an empty string or false. An
    // empty policy is thus nameless and not clickable, with `None`, `IconWithText` and `External`.
    return {.name = policy["type"].asString(),
            .competitionType = GetPoiCompetitionType(policy["competition"].asString()),
            .competitionUnit = GetPoiCompetitionUnit(policy["competition_unit"].asString()),
            .collectionType = GetPoiCollectionType(policy["collection"].asString()),
            .clickable = policy["clickable"].asBool()};
}

}  // namespace orvex::app::config::builder
