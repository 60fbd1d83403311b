#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/toolkit/Size.h"
#include "geometry/label/ILabelPart.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::label {

/// Rendered lines, stacked. It never changes, so its address names its pixels in an atlas.
struct TextBlock {
    std::vector<std::shared_ptr<image::ImageData>> images;  ///< From the top.
    std::vector<float> lineSpacings;                        ///< One for each image.
    base::toolkit::SizeU size;
    bool premultiplied = false;  ///< Whether the images' colours are premultiplied by their alpha.
};

/// The block of text beside a label's icon.
class IText : public ILabelPart {
public:
    /// Lays the block out beside `icon`, by the current layout.
    virtual void makeBound(const IIcon& icon) = 0;

    /// One image for each line. A text without any is neither placed nor drawn.
    virtual const std::vector<std::shared_ptr<image::ImageData>>& getImages() const = 0;

    /// Never null.
    virtual const std::shared_ptr<const TextBlock>& getBlock() const = 0;

    /// What `draw` paints now, painted later and on any thread: it holds on to all that it reads,
    /// which never changes.
    virtual std::function<void(image::ImageData*, const base::toolkit::PointI&)> makePainter()
        const = 0;

    /// In pixels at scale 1.
    virtual const base::toolkit::SizeU& getSize() const = 0;
    virtual void setSize(const base::toolkit::SizeU& size) = 0;

    virtual style::LayoutType getLayout() const = 0;
    virtual void setLayout(style::LayoutType layout) = 0;

    /// The layouts to try when the current one is blocked, best first.
    virtual const std::vector<style::LayoutType>& getLayouts() const = 0;

    /// Whether the text had a place when its label last had one.
    virtual bool getShow() const = 0;
    virtual void setShow(bool show) = 0;
};

}  // namespace orvex::geometry::label
