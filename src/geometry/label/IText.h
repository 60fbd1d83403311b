#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/toolkit/Size.h"
#include "geometry/label/ILabelPart.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::image {
class CompactImage;
}  // namespace orvex::image

namespace orvex::geometry::label {

/// Rendered lines, stacked. It never changes, so its address names its pixels in an atlas.
struct TextBlock {
    /// One rendered line. Labels keep their text long after it has been uploaded, so a line is
    /// kept compact where that is smaller, and as its bitmap otherwise.
    struct Line {
        std::shared_ptr<image::ImageData> image;
        std::shared_ptr<const image::CompactImage> compact;
        base::toolkit::SizeU size;
    };

    std::vector<Line> lines;          ///< From the top.
    std::vector<float> lineSpacings;  ///< One for each line.
    base::toolkit::SizeU size;
    bool premultiplied = false;  ///< Whether the lines' colours are premultiplied by their alpha.
};

/// The block of text beside a label's icon.
class IText : public ILabelPart {
public:
    /// Lays the block out beside `icon`, by the current layout.
    virtual void makeBound(const IIcon& icon) = 0;

    /// A text without lines is neither placed nor drawn.
    virtual std::size_t getLineCount() const = 0;

    /// One bitmap for each line. Those kept compact are decoded on the first call after the lines
    /// change, and then kept; the frame's work reads the block instead.
    virtual const std::vector<std::shared_ptr<image::ImageData>>& getImages() const = 0;

    /// Never null.
    virtual const std::shared_ptr<const TextBlock>& getBlock() const = 0;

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
