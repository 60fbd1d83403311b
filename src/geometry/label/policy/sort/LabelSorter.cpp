#include "geometry/label/policy/sort/LabelSorter.h"

#include <algorithm>
#include <cstdint>

#include "base/object/ObjectBase.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/policy/PolicyData.h"
#include "math/Truncate.h"

namespace orvex::geometry::label::policy::sort {

namespace {

/// The greater `rank` comes first, and within a rank the lesser `column`.
struct SortKey {
    std::int64_t rank = 0;
    float column = 0.0f;
};

/// Reads each label once and sorts the keys, which lie side by side and keep their storage.
template <SortKey (*keyOf)(const ILabel&)>
class KeySorter final : public base::object::ObjectBase<ILabelSorter> {
public:
    void sort(std::vector<ILabel*>* labels) override {
        _entries.clear();
        for (ILabel* label : *labels) {
            const SortKey key = keyOf(*label);
            _entries.push_back(
                {key.rank, key.column, static_cast<std::uint32_t>(_entries.size()), label});
        }
        std::sort(_entries.begin(), _entries.end());
        std::ranges::transform(_entries, labels->begin(), &Entry::label);
    }

private:
    struct Entry {
        std::int64_t rank;
        float column;
        std::uint32_t arrival;
        ILabel* label;

        bool operator<(const Entry& other) const {
            if (rank != other.rank) {
                return rank > other.rank;
            }
            return column != other.column ? column < other.column : arrival < other.arrival;
        }
    };

    std::vector<Entry> _entries;
};

SortKey byScore(const ILabel& label) {
    return {.rank = label.getData().score};
}

SortKey byPixelRow(const ILabel& label) {
    const math::Vector2f& position = label.getScreenPosition();
    return {.rank = math::truncateTo<int>(position.y), .column = position.x};
}

using HighPriorityRankSorter = KeySorter<byScore>;
using ShortestDistanceFromLeftBottomSorter = KeySorter<byPixelRow>;

}  // namespace

std::shared_ptr<ILabelSorter> LabelSorterFactory::CreateLabelSorter(const PolicyData& policy) {
    if (policy.sortType == SortType::ShortestDistanceFromLeftBottom) {
        return std::make_shared<ShortestDistanceFromLeftBottomSorter>();
    }
    return std::make_shared<HighPriorityRankSorter>();
}

}  // namespace orvex::geometry::label::policy::sort
