/*
 * Keeps a stack of open scopes per thread, linked through `_outer`, so that deep steps find their
 * command and tally; scopes must end in reverse order.
 */
#include "base/command/WorkStop.h"

namespace orvex::base::command {
namespace {

thread_local StopScope* current = nullptr;

}  // namespace

bool isWorkStopped() {
    return current && current->_command && current->_command->isCancelled();
}

WorkTally* workTally() {
    return current ? &current->_tally : nullptr;
}

StopScope::StopScope(const ICommand* command) : _command(command), _outer(current) {
    current = this;
}

StopScope::~StopScope() {
    current = _outer;
}

}  // namespace orvex::base::command
