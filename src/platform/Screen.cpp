/*
 * Keeps the one main screen, which callers may change.
 */
#include <orvex/platform/Screen.h>

namespace orvex::platform {

Screen& Screen::Main() {
    static Screen screen;
    return screen;
}

}  // namespace orvex::platform
