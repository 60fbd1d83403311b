#pragma once

#include "base/invoke/InvokableBase.h"

namespace orvex::base::invoke {

/// A worker without a thread: its owner calls `excute` once a frame. Destruction drops what is
/// still queued.
class InvokableWorker final : public InvokableBase<IInvokable> {
public:
    using InvokableBase::InvokableBase;

    /// One pass within the budget. A command posted to a queue that the pass has left waits for the
    /// next pass.
    void excute() override { _runWithinBudget(); }

    /// All three run or drop every queued command, regardless of the budget.
    void start() override { _settlePending(); }
    void stop() override { _settlePending(); }
    void release() override { _settlePending(); }
};

}  // namespace orvex::base::invoke
