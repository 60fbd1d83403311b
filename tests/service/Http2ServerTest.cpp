#include "service/Http2Server.h"

#include <gtest/gtest.h>

namespace orvex::service {
namespace {

TEST(Http2Server, FindsQueryParametersByTheirWholeName) {
    const Request request{"GET", "/map", "&app_info=AB=&flag&t=5&t=6&empty=", {}};
    EXPECT_EQ(request.parameter("app_info"), "AB=");
    EXPECT_EQ(request.parameter("t"), "5");
    EXPECT_EQ(request.parameter("empty"), "");
    EXPECT_EQ(request.parameter("info"), std::nullopt);
}

TEST(Http2Server, HoldsItsPortUntilItIsStopped) {
    Http2Server first;
    EXPECT_THROW(Http2Server({.port = first.port()}), std::runtime_error);

    first.stop();
    const Http2Server second({.port = first.port()});
    EXPECT_NE(second.certificate(), first.certificate());
}

}  // namespace
}  // namespace orvex::service
