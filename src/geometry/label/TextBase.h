/*
 * Keeps a text's images and size together in one block that is treated as immutable once it is
 * published. A change goes through `_replaceBlock`, which puts an altered copy in place, so
 * whoever holds the pointer from `getBlock` still sees the old images with their old size. Layouts
 * and the show flag lie outside the block and change in place.
 */
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "geometry/label/IText.h"
#include "geometry/label/LabelPartBase.h"

namespace orvex::geometry::label {

/// Stores the lines and the layouts of a text.
template <class Transform, class Chunk>
class TextBase : public LabelPartBase<IText, Transform, Chunk> {
    using Base = LabelPartBase<IText, Transform, Chunk>;

public:
    using Base::Base;

    // The layouts and the show flag survive a reset.
    void reset() override {
        Base::reset();
        clearImages();
    }

    // The reference lies inside the current block, which a later `setSize` or `clearImages` may
    // free; hold `getBlock` to keep it longer.
    const std::vector<std::shared_ptr<image::ImageData>>& getImages() const final {
        return _block->images;
    }
    const std::shared_ptr<const TextBlock>& getBlock() const final { return _block; }
    const base::toolkit::SizeU& getSize() const final { return _block->size; }
    void setSize(const base::toolkit::SizeU& size) final { _replaceBlock().size = size; }

    style::LayoutType getLayout() const final { return _layout; }
    void setLayout(style::LayoutType layout) final { _layout = layout; }
    const std::vector<style::LayoutType>& getLayouts() const final { return _layouts; }
    void setLayouts(std::vector<style::LayoutType> layouts) { _layouts = std::move(layouts); }

    bool getShow() const final { return _show; }
    void setShow(bool show) final { _show = show; }

    void clearImages() { _block = _emptyBlock(); }

protected:
    /// Swaps the block for a copy, which the caller may change before anybody else sees it.
    TextBlock& _replaceBlock() {
        // The copy has its own list of images, but the images in it are shared with the old block.
        const auto block = std::make_shared<TextBlock>(*_block);
        _block = block;
        return *block;
    }

    std::shared_ptr<const TextBlock> _block = _emptyBlock();
    style::LayoutType _layout = style::LayoutType::Bottom;
    std::vector<style::LayoutType> _layouts;

private:
    // One empty block serves all texts of the same instantiation, so `_block` is not null even
    // before the first image.
    static const std::shared_ptr<const TextBlock>& _emptyBlock() {
        static const auto empty = std::make_shared<const TextBlock>();
        return empty;
    }

    bool _show = false;
};

}  // namespace orvex::geometry::label
