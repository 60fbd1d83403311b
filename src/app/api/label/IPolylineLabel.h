#pragma once

#include <memory>

#include "app/api/IApiObject.h"
#include "app/api/label/LabelData.h"

namespace orvex::app::api::label {

/// A text along a line of the host: a wave text. It is built on the processing thread after it is
/// added, and starts hidden. Frame thread only.
class IPolylineLabel : public IApiObject {
public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;

    /// Builds the new look off the frame thread while the old one stays, then shows it at once. A
    /// later change starts from this one's record.
    virtual void changeStyle(std::shared_ptr<style::IPolylineLabelStyle> style) = 0;
    /// Also replaces the text; the line stays.
    virtual void changeTextAndStyle(const TextLineData& text,
                                    std::shared_ptr<style::IPolylineLabelStyle> style) = 0;

    /// The record as last asked for, changes under way included.
    virtual const InternalPolylineLabelData& getLabelData() const = 0;

    /// Whether this stands for a label that the layer lacks, or is released: it takes every call
    /// and changes nothing.
    virtual bool isPlaceholder() const = 0;
};

}  // namespace orvex::app::api::label
