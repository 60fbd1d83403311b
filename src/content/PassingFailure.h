#pragma once

#include <memory>

#include "base/command/ICommand.h"
#include "base/invoke/IInvokable.h"
#include "content/LoadingOption.h"

namespace orvex::content {

/// Has `invoker` call the request's `onPassingFailure` with `unread`, unless `command` is
/// cancelled by then. Where memory is too short to post the call, the requester is not told this
/// time, with one line.
void tellPassingFailure(base::invoke::IInvokable& invoker,
                        const std::shared_ptr<LoadingOption>& option,
                        const std::shared_ptr<base::command::ICommand>& command, bool unread);

}  // namespace orvex::content
