#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "content/ContentFwd.h"
#include "content/LoadingOption.h"

namespace orvex::content {

using base::io::net::DownloaderInfo;

/// Receives a body, which is empty when there is none, and how it was come by; both are null where
/// memory was too short even for that.
using DownloadCompletion =
    std::function<void(const std::shared_ptr<ByteArray>&, const std::shared_ptr<DownloaderInfo>&)>;

/// Gets the bytes of requests, from the disk cache or the network.
///
/// Its owner calls `setInvoker` and `start`, then `excute` on every tick, and `stop` at the end.
/// Frame thread only.
class IDownloaderManager : public base::invoke::IInvokable {
public:
    /// Calls `completion` once, also for a request whose command gets cancelled, unless the manager
    /// is stopped first.
    virtual std::shared_ptr<ICommand> download(const std::shared_ptr<LoadingOption>& option,
                                               DownloadCompletion completion) = 0;

    /// Says whether the downloaded body of this very `option` could be read, and so may be kept.
    /// Does nothing for a request that stored no body.
    virtual void confirmDiskCache(const std::shared_ptr<LoadingOption>& option, bool ok) = 0;

    /// Interrupts the transfers of cancelled commands now, rather than on the next tick.
    virtual void reset() = 0;

    /// How many requests wait, after a failure that passes, to be asked for again. Nothing of
    /// theirs is in flight meanwhile.
    virtual std::size_t getRetryingCount() const = 0;

    /// Sets the executor, not owned, to which completions are posted. It also gets an empty command
    /// whenever `excute` has new work, so that an owner that blocks has one thing to wait on.
    virtual void setInvoker(base::invoke::IInvokable* invoker) = 0;
};

}  // namespace orvex::content
