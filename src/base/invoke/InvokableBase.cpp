#include "base/invoke/InvokableBase.h"

#include <exception>

#include "common/Log.h"

namespace orvex::base::invoke {

void RunGuarded(command::ICommand& command) {
    try {
        command.excute();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "A command failed: %s", error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "A command failed with an unknown exception");
    }
}

}  // namespace orvex::base::invoke
