#pragma once

#include <cstdint>

#include "base/command/ICommand.h"

namespace orvex::base::command {

/// Whether the work that runs on this thread has been asked to stop: its command, as `StopScope`
/// names it, has been cancelled. Long work that is made of many small steps, such as a tile's
/// labels that are laid out a glyph at a time, looks at it between its steps, so that a stop
/// waits for no more than one step. False where no scope is open.
bool isWorkStopped();

/// What the many small steps of one work, such as the labels of one tile, have spent together of
/// a cost that each step counts for itself too, so that the work as a whole can be bounded.
struct WorkTally {
    /// What FreeType has composed for the colour glyphs that the work drew anew.
    std::uint64_t composed = 0;
    /// Whether a glyph has been left out because composing would pass the work's bound.
    bool isComposeCut = false;
};

/// The tally of the work that runs on this thread, as its innermost `StopScope` keeps it; null
/// where no scope is open.
WorkTally* workTally();

/// For as long as it lives, the work of this thread stops once `command` is cancelled, and counts
/// what it spends in a tally of its own. Scopes nest; the innermost holds, and the one around it
/// holds again when it ends. The command must outlive the scope.
class StopScope {
public:
    explicit StopScope(const ICommand* command);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    const ICommand* _command;
    StopScope* _outer;
    WorkTally _tally;

    friend bool isWorkStopped();
    friend WorkTally* workTally();
};

}  // namespace orvex::base::command
