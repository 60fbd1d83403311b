#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "content/LoadingOption.h"
#include "content/reader/TypeReaderBase.h"
#include "scene/SceneFwd.h"

namespace orvex::content::reader {

/// A reader that makes its results for one render view, which it forgets when it is released.
class MapReaderBase : public TypeReaderBase {
public:
    /// Null after `release`.
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

    void release() override;

protected:
    MapReaderBase(view::IRenderView* view, ContentType contentType,
                  std::shared_ptr<IObject> nullData);

    /// Whether there is anything to read, and a view to read it for.
    bool _canRead(const std::shared_ptr<ByteArray>& bytes, std::uint32_t minimumLength) const;

    /// The request being read, or the default one.
    const LoadingOption& _getRequest() const;

    /// A clone is registered beside its source, so it needs a content type of its own.
    ContentType _getCloneType() const { return getContentType().getName() + " ex"; }

    /// A new reader of this view and this content manager; null after `release`.
    template <class Reader, class... Arguments>
    std::shared_ptr<IObject> _makeClone(Arguments&&... arguments) const {
        if (!_view) {
            return nullptr;
        }
        auto clone = std::make_shared<Reader>(_view, std::forward<Arguments>(arguments)...);
        clone->setContentManager(_getContentManager());
        return clone;
    }

    view::IRenderView* _view;
    std::shared_ptr<IObject> _nullData;
};

/// A map reader that builds on the results of an inner reader, which shares its content manager,
/// its priority and its release.
class WrappingReader : public MapReaderBase {
public:
    void setContentManager(IContentManager* contentManager) override;
    void setPriority(Priority priority) override;
    void release() override;

protected:
    WrappingReader(view::IRenderView* view, ContentType contentType,
                   std::shared_ptr<IObject> nullData, std::shared_ptr<ITypeReader> inner);

    /// `_readThrough` the inner reader, for the current request. Not after `release`.
    void _readInner(const std::shared_ptr<ByteArray>& bytes,
                    const std::shared_ptr<ICommand>& command, ContentCallback callback,
                    Convert convert, Finish fallback = nullptr);

    /// The same, where `readInner` starts the inner reader's read, given it and the callback.
    void _readInnerWith(const std::function<void(ITypeReader&, ContentCallback)>& readInner,
                        const std::shared_ptr<ICommand>& command, ContentCallback callback,
                        Convert convert, Finish fallback = nullptr);

private:
    std::shared_ptr<ITypeReader> _inner;
};

}  // namespace orvex::content::reader
