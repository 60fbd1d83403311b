#pragma once

#include <functional>
#include <memory>

#include "base/object/ObjectBase.h"
#include "content/reader/ITypeReader.h"

namespace orvex::content::reader {

/// What all type readers share. A reader must be owned by a `std::shared_ptr`.
class TypeReaderBase : public base::object::ObjectBase<ITypeReader>,
                       public std::enable_shared_from_this<TypeReaderBase> {
public:
    explicit TypeReaderBase(ContentType contentType);

    void setCurrentURL(const std::shared_ptr<base::io::Uri>&) override {}
    const ContentType& getContentType() const override { return _contentType; }
    void setContentManager(IContentManager* contentManager) override;
    void setPriority(Priority priority) override { _priority = priority; }
    Priority getPriority() const override { return _priority; }
    void setOption(const std::shared_ptr<LoadingOption>& option) override { _option = option; }

    /// Forgets the content manager. Reads still in flight end without their last step.
    void release() override;

protected:
    /// The last step of a read, on the frame thread. Null stands for the reader's null data.
    using Finish = std::function<std::shared_ptr<IObject>()>;

    /// The last step of a reader that builds on the result of another.
    using Convert = std::function<std::shared_ptr<IObject>(const std::shared_ptr<IObject>&)>;

    /// Runs `decode` on a reader worker, then answers `callback` with what `finish` makes.
    ///
    /// The answer is the null data, and `finish` is not run, when the request has been cancelled,
    /// the reader has been released or `decode` threw; an exception from either step is logged.
    /// Where a step ran out of memory (`std::bad_alloc`), the answer is `ShortOfMemory()`, so
    /// that the request is asked for again once memory is back.
    /// The reader lives until the answer, so `finish` may capture `this`. `decode` must not: it
    /// takes copies of what it needs.
    void _readOnWorker(const std::shared_ptr<ICommand>& command, ContentCallback callback,
                       std::function<void()> decode, Finish finish);

    /// Has `inner` read the bytes, then answers `callback` with what `convert` makes of its result,
    /// under the rules of `_readOnWorker`. The inner reader's null data becomes this reader's.
    /// If there is a `fallback`, it runs under the same rules to make that null data first.
    void _readThrough(ITypeReader& inner, const std::shared_ptr<ByteArray>& bytes,
                      const std::shared_ptr<ICommand>& command, ContentCallback callback,
                      Convert convert, Finish fallback = nullptr);

    /// The same, where `readInner` starts the inner reader's read with the callback that it is
    /// handed, and `innerNullData` is that reader's null data.
    void _readThroughWith(const std::function<void(ContentCallback)>& readInner,
                          std::shared_ptr<IObject> innerNullData,
                          const std::shared_ptr<ICommand>& command, ContentCallback callback,
                          Convert convert, Finish fallback = nullptr);

    /// Null before the reader is registered and after it is released.
    IContentManager* _getContentManager() const { return _contentManager; }

    /// Lets go of `leftover` on a reader worker, so that a big decoded payload is not freed in a
    /// frame, ahead of the reads that wait for that worker: what it holds, such as a tile's copy
    /// of its meshes, is still counted in the budgets that those reads reserve from. It must hold
    /// nothing of the frame thread's: no GPU object, no scene object. Without a content manager
    /// it goes at once.
    template <class Leftover>
    void _releaseOnWorker(Leftover leftover) {
        _releaseOnWorker(std::function<void()>(
            [held = std::make_shared<Leftover>(std::move(leftover))]() mutable { held.reset(); }));
    }

    /// The request being read. Null when the reader is used without one.
    const std::shared_ptr<LoadingOption>& _getOption() const { return _option; }

private:
    void _releaseOnWorker(std::function<void()> release);

    /// Null where the null data is due; `ShortOfMemory()` where memory ran out.
    std::shared_ptr<IObject> _finish(const ICommand* command, const Finish& finish) const;

    ContentType _contentType;
    Priority _priority = Priority::Normal;
    IContentManager* _contentManager = nullptr;
    std::shared_ptr<LoadingOption> _option;
};

}  // namespace orvex::content::reader
