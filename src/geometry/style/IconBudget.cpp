#include "geometry/style/IconBudget.h"

#include <utility>

#include "image/ImageData.h"

namespace orvex::geometry::style {

std::shared_ptr<IconBudget::Claim> IconBudget::claim(std::uint64_t bytes) {
    std::uint64_t taken = _taken.load();
    do {
        if (bytes > _limit - taken) {
            return nullptr;
        }
    } while (!_taken.compare_exchange_weak(taken, taken + bytes));
    return std::make_shared<Claim>(shared_from_this(), bytes);
}

std::shared_ptr<image::ImageData> IconBudget::Hold(std::shared_ptr<image::ImageData> icon,
                                                   std::shared_ptr<Claim> claim) {
    struct Held {
        std::shared_ptr<image::ImageData> icon;
        std::shared_ptr<Claim> claim;
    };
    const auto held = std::make_shared<Held>(Held{std::move(icon), std::move(claim)});
    return {held, held->icon.get()};
}

}  // namespace orvex::geometry::style
