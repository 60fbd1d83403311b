#include "base/container/SharedText.h"

#include <ostream>

namespace orvex::base::container {

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
    return out << text.str();
}

}  // namespace orvex::base::container
