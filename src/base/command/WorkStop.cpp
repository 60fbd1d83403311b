#include "base/command/WorkStop.h"

namespace orvex::base::command {
namespace {

thread_local const ICommand* current = nullptr;

}  // namespace

bool isWorkStopped() {
    return current && current->isCancelled();
}

StopScope::StopScope(const ICommand* command) : _outer(current) {
    current = command;
}

StopScope::~StopScope() {
    current = _outer;
}

}  // namespace orvex::base::command
