/*
 * Wraps the request's callback in a command and posts it, so that whether the request still wants
 * the news is judged when the command runs, not when it is posted.
 */
#include "content/PassingFailure.h"

#include <new>

#include "base/command/Command.h"
#include "common/Log.h"

namespace orvex::content {

void tellPassingFailure(base::invoke::IInvokable& invoker,
                        const std::shared_ptr<LoadingOption>& option,
                        const std::shared_ptr<base::command::ICommand>& command, bool unread) {
    // Without a callback nothing is allocated or posted, so memory that is short cannot cause a
    // log line here.
    if (!option->onPassingFailure) {
        return;
    }
    try {
        // The lambda shares ownership of `option` and `command`, so both outlive the wait in the
        // queue.
        invoker.invoke(base::command::MakeCommand([option, command, unread] {
                           if (!command->isCancelled()) {
                               option->onPassingFailure(unread);
                           }
                       }),
                       base::invoke::Priority::Normal);
    } catch (const std::bad_alloc&) {
        common::log2Error(common::kCoreTag, "the failure of %s could not be told to its requester",
                          option->uri.text.c_str());
    }
}

}  // namespace orvex::content
