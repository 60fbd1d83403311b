#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/api/IApiObject.h"
#include "app/api/label/LabelData.h"

namespace orvex::app::api::label {

class IBadge;

/// What every point label of the host offers, in a label layer or a level-of-detail one. A label
/// is built on the processing thread after it is added; until then the calls below only record what
/// they ask, and it is applied once the label is built. Frame thread only.
class ILodPointLabel : public IApiObject {
public:
    /// A label starts hidden. Showing it lets it enter with its entrance, hiding it leave with its
    /// exit.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;

    /// Builds the new look off the frame thread while the old one stays, then swaps them. Without
    /// `transition` the new look appears at once. A later change starts from this one's record.
    virtual void changeStyle(std::shared_ptr<style::IPointLabelStyle> style, bool transition) = 0;
    virtual void changeTextAndStyle(const PointTextData& texts,
                                    std::shared_ptr<style::IPointLabelStyle> style,
                                    bool transition) = 0;

    /// The record as last asked for, changes under way included.
    virtual const InternalPointLabelData& getLabelData() const = 0;

    /// The rank, by which placement chooses.
    virtual void setScore(std::int64_t score) = 0;
    virtual std::int64_t getScore() const = 0;
    virtual void setClickable(bool clickable) = 0;
    virtual bool getClickable() const = 0;

    /// The label's own badges. Adding an id that it has already answers the badge of that id.
    virtual std::shared_ptr<IBadge> addBadge(const BadgeData& data) = 0;
    virtual void removeBadge(const std::string& id) = 0;
    virtual void clearAllBadges() = 0;
    /// For an id that the label lacks, a badge that does nothing.
    virtual std::shared_ptr<IBadge> getBadge(const std::string& id) = 0;

    /// The badges of the style. Asked while the label is being built or changed, they apply to the
    /// look that comes next.
    virtual void showStyleBadge(const std::string& id) = 0;
    virtual void hideStyleBadge(const std::string& id) = 0;
    virtual void showAllStyleBadge() = 0;
    virtual void hideAllStyleBadge() = 0;

    /// The layer's id; empty once the layer is gone.
    virtual const std::string& getGroupId() const = 0;

    /// Whether this stands for a label that the layer lacks, or is released: it takes every call,
    /// changes nothing and answers zero.
    virtual bool isPlaceholder() const = 0;
};

}  // namespace orvex::app::api::label
