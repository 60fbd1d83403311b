/*
 * Ties a claim on the budget to the lifetime of an icon by putting both in one shared block.
 */
#include "geometry/style/IconBudget.h"

#include <utility>

#include "image/ImageData.h"

namespace orvex::geometry::style {

std::shared_ptr<image::ImageData> IconBudget::Hold(std::shared_ptr<image::ImageData> icon,
                                                   std::shared_ptr<Claim> claim) {
    struct Held {
        std::shared_ptr<image::ImageData> icon;
        std::shared_ptr<Claim> claim;
    };
    const auto held = std::make_shared<Held>(Held{std::move(icon), std::move(claim)});
    // The result points at the icon but owns `held`, so the claim goes with its last copy.
    return {held, held->icon.get()};
}

}  // namespace orvex::geometry::style
