#pragma once

#include <memory>

#include "content/net/IStream.h"

namespace orvex::content::net {

/// Carries all transfers to one host. Called on the frame thread; works on the network threads.
class IConnector : public IObject {
public:
    virtual void initialize() = 0;

    /// Starts a transfer. To the caller, the stream is only a handle for `disconnect`.
    virtual std::shared_ptr<IStream> connect(RequestParam param) = 0;

    /// Cancels the transfer, unless it has ended.
    virtual void disconnect(const std::shared_ptr<IStream>& stream) = 0;

    /// Makes a network thread that waits for this connector's sockets stop waiting.
    virtual void wake() = 0;

    /// Drops all transfers without completing them. The network threads must have ended.
    virtual void release() = 0;
};

}  // namespace orvex::content::net
