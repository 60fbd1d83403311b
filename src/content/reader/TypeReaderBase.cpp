/*
 * Runs the steps of a read and turns the way they end into one answer. `_readOnWorker` carries the
 * outcome of the decoding from the worker to the frame thread in a shared `Step`, while
 * `_readThroughWith` does its work inside the inner reader's callback. Both run their last step
 * through `_finish`, which needs a content manager and a request that is not cancelled. A null
 * result then becomes the null data, and `ShortOfMemory()` is passed on as it is.
 */
#include "content/reader/TypeReaderBase.h"

#include "base/command/WorkStop.h"
#include "common/Log.h"
#include "content/IContentManager.h"

namespace orvex::content::reader {
namespace {

/// How a step of a read ended. Bad bytes surface as exceptions; memory that runs short as
/// `std::bad_alloc`, which says nothing of the bytes.
enum class Step { Done, Failed, ShortOfMemory };

/// Runs one step of a read, and says how it ended.
Step attempt(const ContentType& type, const std::function<void()>& step) {
    // `std::bad_alloc` is itself a `std::exception`, so its handler has to come first: the other
    // way round, short memory would end as `Failed`, and good bytes would be answered with the
    // null data.
    try {
        step();
        return Step::Done;
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kCoreTag, "cannot read content of type %s for now: %s",
                          type.getName().c_str(), error.what());
        return Step::ShortOfMemory;
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "cannot read content of type %s: %s",
                          type.getName().c_str(), error.what());
        return Step::Failed;
    }
}

bool isCancelled(const ICommand* command) {
    return command && command->isCancelled();
}

}  // namespace

TypeReaderBase::TypeReaderBase(ContentType contentType) : _contentType(std::move(contentType)) {}

void TypeReaderBase::setContentManager(IContentManager* contentManager) {
    _contentManager = contentManager;
}

void TypeReaderBase::release() {
    _contentManager = nullptr;
}

void TypeReaderBase::_readOnWorker(const std::shared_ptr<ICommand>& command,
                                   ContentCallback callback, std::function<void()> decode,
                                   Finish finish) {
    if (!_contentManager) {
        callback(getNullData());
        return;
    }

    // Written by the worker and read in the answer, so both closures share it. It starts as
    // `Failed`, so that `finish` runs only after a decoding that reached its end.
    const auto decoded = std::make_shared<Step>(Step::Failed);
    _contentManager->requestProcessing(
        [type = _contentType, command, decoded, decode = std::move(decode)] {
            // What the decoding lays out, such as the text of a tile's labels, stops at its next
            // step once the request is cancelled.
            const base::command::StopScope stop(command.get());
            *decoded = isCancelled(command.get()) ? Step::Failed : attempt(type, decode);
        },
        [self = shared_from_this(), command, decoded, finish = std::move(finish),
         callback = std::move(callback)] {
            if (*decoded == Step::ShortOfMemory) {
                callback(ShortOfMemory());
                return;
            }
            // `_finish` looks at the command and the content manager again, since either may have
            // gone after the decoding ended.
            const auto result =
                *decoded == Step::Done ? self->_finish(command.get(), finish) : nullptr;
            callback(result ? result : self->getNullData());
        },
        _priority);
}

void TypeReaderBase::_readThrough(ITypeReader& inner, const std::shared_ptr<ByteArray>& bytes,
                                  const std::shared_ptr<ICommand>& command,
                                  ContentCallback callback, Convert convert, Finish fallback) {
    // The lambda may capture by reference because `_readThroughWith` calls it before returning.
    // The null data is fetched before the inner read starts.
    _readThroughWith([&](ContentCallback onRead) { inner.read(bytes, command, std::move(onRead)); },
                     inner.getNullData(), command, std::move(callback), std::move(convert),
                     std::move(fallback));
}

void TypeReaderBase::_readThroughWith(const std::function<void(ContentCallback)>& readInner,
                                      std::shared_ptr<IObject> innerNullData,
                                      const std::shared_ptr<ICommand>& command,
                                      ContentCallback callback, Convert convert, Finish fallback) {
    auto onRead = [self = shared_from_this(), command, innerNullData = std::move(innerNullData),
                   convert = std::move(convert), fallback = std::move(fallback),
                   callback = std::move(callback)](const std::shared_ptr<IObject>& innerResult) {
        if (innerResult == ShortOfMemory()) {
            callback(innerResult);
            return;
        }
        std::shared_ptr<IObject> result;
        // Results are told apart by identity, not by content: only the very object in
        // `innerNullData` counts as the inner reader's null data.
        if (innerResult && innerResult != innerNullData) {
            result = self->_finish(command.get(), [&] { return convert(innerResult); });
        }
        if (result == ShortOfMemory()) {
            callback(result);
            return;
        }
        // This also covers a `convert` that threw or returned null. If it throws a
        // `std::runtime_error`, `_finish` gives null, the fallback runs, and its object is the
        // answer; if the fallback runs out of memory, `ShortOfMemory()` is not null and so goes
        // out below.
        if (!result && fallback) {
            result = self->_finish(command.get(), fallback);
        }
        callback(result ? result : self->getNullData());
    };
    readInner(std::move(onRead));
}

void TypeReaderBase::_releaseOnWorker(std::function<void()> release) {
    // Without a manager the function is never run; destroying it as the call ends frees what it
    // holds.
    if (_contentManager) {
        _contentManager->requestProcessing(std::move(release), nullptr, Priority::High);
    }
}

std::shared_ptr<IObject> TypeReaderBase::_finish(const ICommand* command,
                                                 const Finish& finish) const {
    std::shared_ptr<IObject> result;
    // `result` stays null when the step is skipped or throws, so the callers need no other sign of
    // failure.
    if (_contentManager && !isCancelled(command) &&
        attempt(_contentType, [&] { result = finish(); }) == Step::ShortOfMemory) {
        return ShortOfMemory();
    }
    return result;
}

}  // namespace orvex::content::reader
