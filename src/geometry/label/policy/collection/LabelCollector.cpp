#include "geometry/label/policy/collection/LabelCollector.h"

#include <utility>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Prefetch.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/label/policy/sort/LabelSorter.h"

namespace orvex::geometry::label::policy::collection {

namespace {

/// A tile's labels were made one after the other, and lie in memory in the order in which they
/// are collected: asking for the next ones early hides most of the wait for them where there are
/// more of them than the cache holds.
constexpr std::size_t kPrefetchAhead = 4;
/// Culling reads the start of a label's record, up to its pose and a point label's extent, which
/// lie within this many bytes. Only the few labels on the screen are read further.
constexpr std::size_t kCulledBytes = 192;

class LabelCollectorBase : public base::object::ObjectBase<ILabelCollector> {
public:
    LabelCollectorBase(const ILabelPolicy& policy, const PolicyData& data)
        : _policy(policy), _sorter(sort::LabelSorterFactory::CreateLabelSorter(data)) {}

    void sort() final { _sorter->sort(&_labels); }
    std::vector<Candidate>& getLabels() final { return _labels; }
    void clear() final { _labels.clear(); }

protected:
    bool _isShown() const { return _policy.isValid() && _policy.getVisible(); }

    void _keepIfOnScreen(ILabel* label, const CollectorParam& param) {
        label->updateScreenPosition(param.height);
        if (label->isInViewBound(param.minimum, param.maximum)) {
            label->updateViewScale();
            Candidate& candidate = _labels.emplace_back();
            candidate.label = label;
            candidate.score = label->getData().score;
            candidate.screenPosition = label->getScreenPosition();
            candidate.entering = label->isEntrance();
            candidate.boxed =
                label->getIcon()->makeBoxClaim(param.competitionScale, &candidate.icon);
        }
    }

    static void _forEach(const std::vector<ILabel*>& labels, auto step) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i + kPrefetchAhead < labels.size()) {
                base::toolkit::prefetch(labels[i + kPrefetchAhead], kCulledBytes);
            }
            step(labels[i]);
        }
    }

private:
    const ILabelPolicy& _policy;
    std::vector<Candidate> _labels;
    std::shared_ptr<sort::ILabelSorter> _sorter;
};

/// For the labels of tiles, which are told when the terrain under them changes.
class InternalLabelCollector final : public LabelCollectorBase {
public:
    using LabelCollectorBase::LabelCollectorBase;

    void collect(const std::vector<ILabel*>& labels, const CollectorParam& param) override {
        if (!_isShown()) {
            return;
        }
        _forEach(labels, [&](ILabel* label) { _keepIfOnScreen(label, param); });
    }
};

/// For the host's labels, which may have moved. After being hidden they all enter anew.
class ExternalLabelCollector final : public LabelCollectorBase {
public:
    using LabelCollectorBase::LabelCollectorBase;

    void collect(const std::vector<ILabel*>& labels, const CollectorParam& param) override {
        if (_isShown() && !labels.empty()) {
            _entranceMarked = false;
            _forEach(labels, [&](ILabel* label) {
                label->updateTerrainHeight();
                _keepIfOnScreen(label, param);
            });
        } else if (!std::exchange(_entranceMarked, true)) {
            for (ILabel* label : labels) {
                label->setEntrance(true);
            }
        }
    }

private:
    bool _entranceMarked = false;
};

}  // namespace

std::shared_ptr<ILabelCollector> LabelCollectorFactory::CreateLabelCollector(
    const ILabelPolicy& policy, const PolicyData& data) {
    switch (data.collectionType) {
        case CollectionType::Internal:
            return std::make_shared<InternalLabelCollector>(policy, data);
        case CollectionType::External:
            return std::make_shared<ExternalLabelCollector>(policy, data);
    }
    return nullptr;
}

}  // namespace orvex::geometry::label::policy::collection
