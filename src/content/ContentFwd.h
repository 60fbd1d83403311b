#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/command/ICommand.h"
#include "base/container/ByteArray.h"
#include "base/invoke/IInvokable.h"
#include "base/object/IObject.h"

namespace orvex::content {

// The words that content loading is written in.
using base::command::ICommand;
using base::container::ByteArray;
using base::invoke::Priority;
using base::object::IObject;

class ContentType;
class IContentManager;
class IDownloaderManager;
struct LoadingOption;

namespace asset {
class AssetManager;
}

namespace reader {
class ITypeReader;
}

/// Receives what a type reader made of a request's bytes. Called on the frame thread.
using ContentCallback = std::function<void(const std::shared_ptr<IObject>&)>;

}  // namespace orvex::content
