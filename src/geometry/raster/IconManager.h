/*
 * Holds icons in a map, with a fallback image for names that are not in it; lookups return shared
 * pointers, so an image can outlive its entry.
 */
#pragma once

#include <map>

#include "base/object/ObjectBase.h"
#include "geometry/raster/IIconManager.h"

namespace orvex::geometry::raster {

class IconManager final : public base::object::ObjectBase<IIconManager> {
public:
    void addImage(const std::string& name, std::shared_ptr<image::ImageData> image) override;
    std::shared_ptr<image::ImageData> getImage(const std::string& name) const override;
    void initialize() override;
    void release() override;

private:
    std::map<std::string, std::shared_ptr<image::ImageData>> _images;
    // Null until initialize runs; release leaves it set.
    std::shared_ptr<image::ImageData> _fallback;
};

}  // namespace orvex::geometry::raster
