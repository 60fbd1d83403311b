#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"

namespace orvex::image::packer {

class PackerBase;

struct PackItemInfo {
    base::toolkit::SizeU size;
    /// How many items were added before this one.
    unsigned int index = 0;
};

/// Collects a batch of image sizes and packs them in one go. It is lent through this interface,
/// never owned by it.
class IPackExecutor {
public:
    /// Runs before packing, and may reorder the items.
    using PreExecuteFunc =
        std::function<void(std::shared_ptr<PackerBase>, std::vector<PackItemInfo>&)>;
    /// Runs after packing, and may rewrite the rectangles.
    using PostExecuteFunc =
        std::function<void(std::shared_ptr<PackerBase>, const std::vector<PackItemInfo>&,
                           std::vector<base::toolkit::RectangleI>&)>;

    virtual void setPreExecuteFunc(PreExecuteFunc function) = 0;
    virtual void setPostExecuteFunc(PostExecuteFunc function) = 0;
    virtual std::vector<PackItemInfo>& getPackItems() = 0;
    virtual void setPadding(unsigned int padding) = 0;
    virtual void addPackItem(const base::toolkit::SizeU& size) = 0;

    /// Forgets the items and their rectangles.
    virtual void reset() = 0;

    /// Packs all the items into an empty bin.
    virtual void execute() = 0;

    /// One rectangle for each item of the last `execute`, without padding.
    virtual std::vector<base::toolkit::RectangleI>& getPackRects() = 0;

    /// The size of the bin.
    virtual base::toolkit::SizeU getSize() const = 0;

protected:
    ~IPackExecutor() = default;
};

}  // namespace orvex::image::packer
