#pragma once

#include <gmock/gmock.h>

#include <string>

namespace orvex::test {

/// Matches a callable that throws an `Error` with exactly this message.
template <class Error>
auto ThrowsText(const std::string& message) {
    return testing::ThrowsMessage<Error>(testing::StrEq(message));
}

}  // namespace orvex::test
