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
/// lie within this many bytes. Only the labels on the screen are read further.
constexpr std::size_t kCulledBytes = 192;
/// A label on the screen then lays out its icon and the box that the icon claims, which are read
/// from the icon's part of the record and from its chunk, a record of its own. From this many
/// labels on, whose records and chunks outgrow a core's own cache, the labels on the screen are
/// found first, and their candidates made in a second pass that asks for those parts early.
constexpr std::size_t kManyLabels = 1024;
/// The second pass reads the start of each record again, then the icon and the chunk: it asks for
/// them this many labels ahead, the chunk only once the icon that points to it has come in.
constexpr std::size_t kClaimAhead = 8;
/// What it reads of an icon and of a chunk lies within their first 192 and 160 bytes. A part need
/// not start on a cache line, so one line more is asked for.
constexpr std::size_t kIconBytes = 192 + base::toolkit::kCacheLine;
constexpr std::size_t kChunkBytes = 160 + base::toolkit::kCacheLine;

class LabelCollectorBase : public base::object::ObjectBase<ILabelCollector> {
public:
    LabelCollectorBase(const ILabelPolicy& policy, const PolicyData& data)
        : _policy(policy), _sorter(sort::LabelSorterFactory::CreateLabelSorter(data)) {}

    void sort() final { _sorter->sort(&_labels); }
    std::vector<Candidate>& getLabels() final { return _labels; }
    void clear() final { _labels.clear(); }

protected:
    bool _isShown() const { return _policy.isValid() && _policy.getVisible(); }

    /// Makes the candidates of the labels on the screen, in the labels' order. Where there are
    /// many, it culls them all first: what each label works out depends on itself and the view.
    void _collect(const std::vector<ILabel*>& labels, const CollectorParam& param, auto prepare) {
        const auto cull = [&](std::size_t i) {
            if (i + kPrefetchAhead < labels.size()) {
                base::toolkit::prefetch(labels[i + kPrefetchAhead], kCulledBytes);
            }
            ILabel* label = labels[i];
            prepare(label);
            label->updateScreenPosition(param.height);
            return label->isInViewBound(param.minimum, param.maximum);
        };
        if (labels.size() < kManyLabels) {
            for (std::size_t i = 0; i < labels.size(); ++i) {
                if (cull(i)) {
                    _makeCandidate({labels[i], labels[i]->getIcon()}, param);
                }
            }
            return;
        }
        _onScreen.clear();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (cull(i)) {
                _onScreen.push_back({labels[i], labels[i]->getIcon()});
            }
        }
        for (std::size_t i = 0; i < _onScreen.size(); ++i) {
            if (i + 2 * kClaimAhead < _onScreen.size()) {
                const OnScreen& ahead = _onScreen[i + 2 * kClaimAhead];
                base::toolkit::prefetch(ahead.label, kCulledBytes);
                base::toolkit::prefetch(ahead.icon, kIconBytes);
            }
            if (i + kClaimAhead < _onScreen.size()) {
                base::toolkit::prefetch(_onScreen[i + kClaimAhead].icon->getChunk().get(),
                                        kChunkBytes);
            }
            _makeCandidate(_onScreen[i], param);
        }
    }

private:
    struct OnScreen {
        ILabel* label;
        IIcon* icon;
    };

    void _makeCandidate(const OnScreen& onScreen, const CollectorParam& param) {
        ILabel* label = onScreen.label;
        label->updateViewScale();
        Candidate& candidate = _labels.emplace_back();
        candidate.label = label;
        candidate.score = label->getData().score;
        candidate.screenPosition = label->getScreenPosition();
        candidate.entering = label->isEntrance();
        candidate.boxed = onScreen.icon->makeBoxClaim(param.competitionScale, &candidate.icon);
    }

    const ILabelPolicy& _policy;
    std::vector<Candidate> _labels;
    /// The labels that the first pass found on the screen; kept for its storage.
    std::vector<OnScreen> _onScreen;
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
        _collect(labels, param, [](ILabel*) {});
    }
};

/// For the host's labels, which may have moved. After being hidden they all enter anew.
class ExternalLabelCollector final : public LabelCollectorBase {
public:
    using LabelCollectorBase::LabelCollectorBase;

    void collect(const std::vector<ILabel*>& labels, const CollectorParam& param) override {
        if (_isShown() && !labels.empty()) {
            _entranceMarked = false;
            _collect(labels, param, [](ILabel* label) { label->updateTerrainHeight(); });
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
