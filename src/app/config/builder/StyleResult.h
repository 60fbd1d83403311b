#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/ObjectBase.h"

namespace orvex::geometry::style {
class ILabelStylesSet;
class IStylesSet;
}  // namespace orvex::geometry::style

namespace orvex::app::config::builder {

enum class CategoryType : std::uint16_t {
    Flat = 0,  ///< Lines and polygons.
    Label = 1,
    VectorMesh = 2,
    RasterMesh = 3,
    RasterNormal = 4,
    Raster = 5,
};

enum class VisibleOnTilt : std::int32_t { Always = 0, TopViewOnly = 1, TiltOnly = 2 };

/// One entry of a style document's "category_list".
struct CategroryData {
    /// Labels of this group are drawn in the background layer.
    static constexpr std::int32_t kBackgroundGroup = 0;

    std::string id;
    CategoryType type = CategoryType::Flat;
    std::int32_t groupLevel = 1;
    std::string competition;
    std::string semantics;
    std::string name;
    std::int32_t zOrder = 0;
    VisibleOnTilt visibleOnTilt = VisibleOnTilt::Always;
    bool clickable = false;
};

/// All that a style document describes. Its sets have no name yet.
struct StyleResult final : base::object::ObjectBase<base::object::IObject> {
    /// Null for any other object.
    static std::shared_ptr<StyleResult> ToStyleResult(const std::shared_ptr<IObject>& object) {
        return std::dynamic_pointer_cast<StyleResult>(object);
    }

    std::vector<CategroryData> categories;
    std::shared_ptr<geometry::style::IStylesSet> stylesSet;
    std::shared_ptr<geometry::style::ILabelStylesSet> labelStylesSet;
    std::vector<std::string> fonts;
    /// Has the font manager keep `fonts`, and count them among those that the view's styles name,
    /// for as long as the style lives.
    std::shared_ptr<const void> fontClaim;
    /// What all categories agree on. With none at all, that counts as `TopViewOnly`.
    VisibleOnTilt visibleOnTilt = VisibleOnTilt::Always;
};

}  // namespace orvex::app::config::builder
