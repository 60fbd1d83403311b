#pragma once

#include <memory>

#include "content/ContentFwd.h"
#include "content/LoadingOption.h"

namespace orvex::content::reader {

/// Turns the bytes of a request into the object that the requester wants.
/// One reader serves every request of its content type. Frame thread only.
class ITypeReader : public IObject {
public:
    /// Calls `callback` exactly once, at once or later, on the frame thread. `command` is the
    /// request's: once it is cancelled the reader may skip its work and answer with its null data.
    virtual void read(const std::shared_ptr<ByteArray>& bytes,
                      const std::shared_ptr<ICommand>& command, ContentCallback callback) = 0;

    /// The one object by which this reader says that the bytes were unusable. It is delivered like
    /// any result, but is kept in neither cache. A tile reader makes a new one for each such
    /// answer.
    virtual std::shared_ptr<IObject> getNullData() const = 0;

    virtual void setCurrentURL(const std::shared_ptr<base::io::Uri>& uri) = 0;

    virtual const ContentType& getContentType() const = 0;

    /// The manager is not owned.
    virtual void setContentManager(IContentManager* contentManager) = 0;

    /// The priority of this reader's work on the reader workers.
    virtual void setPriority(Priority priority) = 0;
    virtual Priority getPriority() const = 0;

    /// Names the request of the next `read`. The following request replaces it, so a reader that
    /// answers later copies what it needs during `read`.
    virtual void setOption(const std::shared_ptr<LoadingOption>& option) = 0;

    /// The longest body, once inflated, that the reader reads: a longer one it refuses unread, so
    /// that a compressed body is not inflated past it (`LoadingOption::longestBody`).
    virtual std::uint32_t getLongestBody() const { return LoadingOption().longestBody; }

    /// The shortest body that the reader reads (`LoadingOption::shortestBody`): a shorter answer
    /// is taken for none at all. Lower for a reader whose honest answers may be that short.
    virtual std::uint32_t getShortestBody() const { return LoadingOption::kShortestBody; }

    /// Whether `result`, which is not content to keep, stands for bytes that were read and found
    /// no room, rather than for bytes that could not be read.
    virtual bool foundNoRoom(const std::shared_ptr<IObject>& result) const {
        (void)result;
        return false;
    }

    /// Drops the reader's links and resources.
    virtual void release() = 0;
};

/// What a reader answers where memory was too short to read the bytes: neither a result nor the
/// null data, since nothing is known to be wrong with them. The content manager asks for the
/// request again once memory is back, and the requester hears nothing meanwhile. One object for
/// the process, which answering allocates nothing for.
const std::shared_ptr<IObject>& ShortOfMemory() noexcept;

}  // namespace orvex::content::reader
