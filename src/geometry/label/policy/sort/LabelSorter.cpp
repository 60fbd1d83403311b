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

/// Sorts the keys, which lie side by side, and then the candidates; both keep their storage.
template <SortKey (*keyOf)(const Candidate&)>
class KeySorter final : public base::object::ObjectBase<ILabelSorter> {
public:
    void sort(std::vector<Candidate>* candidates) override {
        _entries.clear();
        for (const Candidate& candidate : *candidates) {
            const SortKey key = keyOf(candidate);
            _entries.push_back({key.rank, key.column, static_cast<std::uint32_t>(_entries.size())});
        }
        std::sort(_entries.begin(), _entries.end());
        _sorted.clear();
        for (const Entry& entry : _entries) {
            _sorted.push_back((*candidates)[entry.arrival]);
        }
        candidates->swap(_sorted);
    }

private:
    struct Entry {
        std::int64_t rank;
        float column;
        std::uint32_t arrival;

        bool operator<(const Entry& other) const {
            if (rank != other.rank) {
                return rank > other.rank;
            }
            return column != other.column ? column < other.column : arrival < other.arrival;
        }
    };

    std::vector<Entry> _entries;
    std::vector<Candidate> _sorted;
};

SortKey byScore(const Candidate& candidate) {
    return {.rank = candidate.score};
}

SortKey byPixelRow(const Candidate& candidate) {
    const math::Vector2f& position = candidate.screenPosition;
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
