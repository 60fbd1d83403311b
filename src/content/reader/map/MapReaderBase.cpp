/*
 * Holds the render view and the null result that map readers share, and lets one reader pass its
 * reads through another. The wrapping reader forwards the content manager, the priority and the
 * release to the inner one as they come, but hands over the request's option only when a read
 * starts. After a release the view is null and `_canRead` answers false. The inner reader is gone
 * by then too, and the calls that start a read use it without a test, so ask `_canRead` first.
 */
#include "content/reader/map/MapReaderBase.h"

#include "base/container/ByteArray.h"

namespace orvex::content::reader {

MapReaderBase::MapReaderBase(view::IRenderView* view, ContentType contentType,
                             std::shared_ptr<IObject> nullData)
    : TypeReaderBase(std::move(contentType)), _view(view), _nullData(std::move(nullData)) {}

void MapReaderBase::release() {
    TypeReaderBase::release();
    _nullData.reset();
    _view = nullptr;
}

bool MapReaderBase::_canRead(const std::shared_ptr<ByteArray>& bytes,
                             std::uint32_t minimumLength) const {
    // The minimum is inclusive: with 101, a body of 101 bytes passes and one of 100 does not.
    return _view && bytes && bytes->getLength() >= minimumLength;
}

const LoadingOption& MapReaderBase::_getRequest() const {
    // Static, so that the reference returned stays valid where no option is set.
    static const LoadingOption defaults;
    return _getOption() ? *_getOption() : defaults;
}

WrappingReader::WrappingReader(view::IRenderView* view, ContentType contentType,
                               std::shared_ptr<IObject> nullData,
                               std::shared_ptr<ITypeReader> inner)
    : MapReaderBase(view, std::move(contentType), std::move(nullData)), _inner(std::move(inner)) {}

void WrappingReader::setContentManager(IContentManager* contentManager) {
    if (_inner) {  // A released reader stays without a manager, and so away from the view.
        MapReaderBase::setContentManager(contentManager);
        _inner->setContentManager(contentManager);
    }
}

void WrappingReader::setPriority(Priority priority) {
    MapReaderBase::setPriority(priority);
    if (_inner) {
        _inner->setPriority(priority);
    }
}

void WrappingReader::release() {
    MapReaderBase::release();
    // The member is emptied before the inner reader is released, so a second release finds nothing
    // left to do here.
    if (const auto inner = std::exchange(_inner, nullptr)) {
        inner->release();
    }
}

void WrappingReader::_readInner(const std::shared_ptr<ByteArray>& bytes,
                                const std::shared_ptr<ICommand>& command, ContentCallback callback,
                                Convert convert, Finish fallback) {
    // The option belongs to one request, so it is set again before each read; otherwise the inner
    // reader would use that of an earlier request.
    _inner->setOption(_getOption());
    _readThrough(*_inner, bytes, command, std::move(callback), std::move(convert),
                 std::move(fallback));
}

void WrappingReader::_readInnerWith(
    const std::function<void(ITypeReader&, ContentCallback)>& readInner,
    const std::shared_ptr<ICommand>& command, ContentCallback callback, Convert convert,
    Finish fallback) {
    _inner->setOption(_getOption());
    // The base gets only a callable here and not the reader, so the inner null data is passed
    // beside it.
    _readThroughWith([&](ContentCallback onRead) { readInner(*_inner, std::move(onRead)); },
                     _inner->getNullData(), command, std::move(callback), std::move(convert),
                     std::move(fallback));
}

}  // namespace orvex::content::reader
