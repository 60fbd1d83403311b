/*
 * Runs a batch of sizes through a packer in three steps: a hook that may reorder the items, the
 * packing itself, and a hook that may rewrite the resulting rectangles. The ordered variant only
 * fills in those two hooks, sorting before and undoing the sort after. What links them is the
 * index an item gets when it is added, so a reordering must carry it along.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "image/packer/FlexiblePacker.h"
#include "image/packer/IPackExecutor.h"

namespace orvex::image::packer {

/// Packs a batch with a packer of class `P`, in the order of the items.
template <class P = FlexiblePacker>
class PackExecutor : public IPackExecutor {
public:
    PackExecutor(unsigned int width, unsigned int height, unsigned int expectedCount)
        : _packer(std::make_shared<P>(width, height, expectedCount)) {}

    void setPreExecuteFunc(PreExecuteFunc function) override { _preExecute = std::move(function); }
    void setPostExecuteFunc(PostExecuteFunc function) override {
        _postExecute = std::move(function);
    }

    // The live batch: after a run it stays as the first hook left it, and the next `execute` packs
    // it again.
    std::vector<PackItemInfo>& getPackItems() override { return _items; }
    std::vector<base::toolkit::RectangleI>& getPackRects() override { return _rects; }
    base::toolkit::SizeU getSize() const override { return _packer->getSize(); }
    void setPadding(unsigned int padding) override { _packer->setPadding(padding); }

    void addPackItem(const base::toolkit::SizeU& size) override {
        _items.push_back({size, static_cast<unsigned int>(_items.size())});
    }

    void reset() override {
        _items.clear();
        _rects.clear();
        _packer->reset();
    }

    void execute() override {
        _rects.clear();
        _packer->reset();
        if (_preExecute) {
            _preExecute(_packer, _items);
        }
        for (const PackItemInfo& item : _items) {
            _packer->pack(item.size);
        }
        // A copy, so that the hook below leaves the packer's own record alone. The areas that
        // `pack` returns would not do here, as they include the padding.
        _rects = _packer->getRects();
        if (_postExecute) {
            _postExecute(_packer, _items, _rects);
        }
    }

private:
    PreExecuteFunc _preExecute;
    PostExecuteFunc _postExecute;
    std::vector<PackItemInfo> _items;
    std::shared_ptr<P> _packer;
    std::vector<base::toolkit::RectangleI> _rects;
};

/// Packs the largest images first, which wastes less room, and still reports the rectangles in the
/// order in which the images were added.
template <class P = FlexiblePacker>
class OrderedPackExecutor : public PackExecutor<P> {
public:
    OrderedPackExecutor(unsigned int width, unsigned int height, unsigned int expectedCount)
        : PackExecutor<P>(width, height, expectedCount) {
        this->setPreExecuteFunc(_sortByArea);
        this->setPostExecuteFunc(_restoreOrder);
    }

private:
    static void _sortByArea(std::shared_ptr<PackerBase>, std::vector<PackItemInfo>& items) {
        // Widened before multiplying, since 65536 by 65536 would wrap to 0 in 32 bits. Equal areas
        // keep their order.
        std::ranges::stable_sort(items, std::greater{}, [](const PackItemInfo& item) {
            return std::uint64_t{item.size.width} * item.size.height;
        });
    }

    static void _restoreOrder(std::shared_ptr<PackerBase>, const std::vector<PackItemInfo>& items,
                              std::vector<base::toolkit::RectangleI>& rects) {
        // Writes land on slots not yet read, hence the copy. Areas 100, 600 and 400 are packed as
        // indices 1, 2, 0, so the first result goes to slot 1 and the last to slot 0.
        const auto sorted = rects;
        for (std::size_t i = 0; i < items.size(); ++i) {
            rects.at(items[i].index) = sorted[i];
        }
    }
};

}  // namespace orvex::image::packer
