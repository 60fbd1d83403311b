#include "service/Http2Server.h"

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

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

TEST(Http2Server, ComesBackOnItsPortWithItsCertificateAfterItClosedIt) {
    Http2Server server;
    const std::string certificate = server.certificate();
    const auto connects = [port = server.port()] {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        std::error_code error;
        socket.connect({asio::ip::address_v4::loopback(), port}, error);
        return !error;
    };
    ASSERT_TRUE(connects());

    server.closePort();
    EXPECT_FALSE(connects());
    server.closePort();
    EXPECT_FALSE(connects());

    server.reopenPort();
    EXPECT_TRUE(connects());
    server.reopenPort();
    EXPECT_TRUE(connects());
    EXPECT_EQ(server.certificate(), certificate);
}

}  // namespace
}  // namespace orvex::service
