/*
 * Takes bytes from a budget without a lock, trying again whenever another thread has changed the
 * total in between.
 */
#include "geometry/style/StyleBudget.h"

namespace orvex::geometry::style {

std::shared_ptr<StyleBudget::Claim> StyleBudget::claim(std::uint64_t bytes) {
    std::uint64_t taken = _taken.load();
    do {
        // Compared with what is left, since `taken + bytes` could wrap for a huge claim.
        if (bytes > _limit - taken) {
            return nullptr;
        }
    } while (!_taken.compare_exchange_weak(taken, taken + bytes));
    return std::make_shared<Claim>(shared_from_this(), bytes);
}

}  // namespace orvex::geometry::style
