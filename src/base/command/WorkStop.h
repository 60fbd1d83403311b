#pragma once

#include "base/command/ICommand.h"

namespace orvex::base::command {

/// Whether the work that runs on this thread has been asked to stop: its command, as `StopScope`
/// names it, has been cancelled. Long work that is made of many small steps, such as a tile's
/// labels that are laid out a glyph at a time, looks at it between its steps, so that a stop
/// waits for no more than one step. False where no scope is open.
bool isWorkStopped();

/// For as long as it lives, the work of this thread stops once `command` is cancelled. Scopes nest;
/// the innermost holds, and the one around it holds again when it ends. The command must outlive
/// the scope.
class StopScope {
public:
    explicit StopScope(const ICommand* command);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    const ICommand* _outer;
};

}  // namespace orvex::base::command
