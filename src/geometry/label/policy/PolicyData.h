#pragma once

#include <cstdint>
#include <string>

namespace orvex::geometry::label::policy {

namespace deployment {

/// Whom a policy's labels compete with. With "upper" they give way to the policies placed earlier,
/// with "same" to each other, and with "lower" they push out the "upper" policies placed later.
enum class CompetitionType : std::uint32_t {
    None = 0,
    All = 1,
    Upper = 2,
    UpperLower = 3,
    UpperSame = 4,
    Same = 5,
    SameLower = 6,
    Lower = 7,
};

}  // namespace deployment

using deployment::CompetitionType;

enum class CompetitionUnit : std::uint32_t {
    IconWithText = 0,  ///< A label is shown whole, or not at all.
    IconFirst = 1,     ///< All icons are placed before any text, and stay without theirs.
};

enum class CollectionType : std::uint32_t {
    Internal = 0,  ///< The labels of the map's tiles.
    External = 1,  ///< The host's labels, which may move and so keep asking for their height.
};

enum class SortType : std::uint32_t {
    HighPriorityRank = 0,
    ShortestDistanceFromLeftBottom = 1,
};

/// The rules by which one class of labels is placed.
struct PolicyData {
    std::string name;
    CompetitionType competitionType = CompetitionType::None;
    CompetitionUnit competitionUnit = CompetitionUnit::IconWithText;
    CollectionType collectionType = CollectionType::External;
    SortType sortType = SortType::HighPriorityRank;
    /// A greater one is placed first. Policies of equal z-order are placed as one, by the rules of
    /// the first by name.
    std::int32_t zOrder = 0;
    bool clickable = false;
    /// Drawn in the background layer, as is every policy of a lower z-order.
    bool background = false;
};

}  // namespace orvex::geometry::label::policy
