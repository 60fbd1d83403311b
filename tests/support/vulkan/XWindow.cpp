/*
 * Gives tests a real X11 window to draw into and reads its pixels back for comparison. The first
 * window constructed starts one Xvfb child process, and later windows reuse its display name, each
 * over an xcb connection of its own. The server lives in a function-local static, so it is stopped
 * at process exit. Requests to X are only queued, so creating and resizing a window each end with
 * a round trip that makes the server catch up before the caller goes on.
 */
#include "support/vulkan/XWindow.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "image/ImageData.h"

namespace orvex::test {

namespace {

/// Xvfb on a display number of its own choosing, for the life of the process.
class XServer {
public:
    // A constructor that throws leaves the static uninitialised, so the next window tries to start
    // a server again.
    static const std::string& Display() {
        static XServer server;
        return server._display;
    }

    // Xvfb can miss a SIGTERM that comes just as it goes to wait, and then sleeps until its next
    // timer, ten minutes on: it is asked again until it has gone, and killed after a while. A
    // server killed leaves its lock and socket behind, so those go too.
    ~XServer() {
        if (_process <= 0) {
            return;
        }
        // With WNOHANG, waitpid gives 0 only while the child still runs; its pid, once reaped, or
        // -1 on an error ends the loop.
        for (int asked = 0; ::waitpid(_process, nullptr, WNOHANG) == 0; ++asked) {
            if (asked == kTimesAsked) {
                ::kill(_process, SIGKILL);
                ::waitpid(_process, nullptr, 0);
                // Drops the leading colon: ":7" gives "7", the form used in the lock and socket
                // names.
                const std::string number = _display.substr(1);
                ::unlink(("/tmp/.X" + number + "-lock").c_str());
                ::unlink(("/tmp/.X11-unix/X" + number).c_str());
                return;
            }
            ::kill(_process, SIGTERM);
            std::this_thread::sleep_for(kBetweenAsks);
        }
    }

private:
    XServer() {
        // Carries the chosen display number from the server to this process. Close-on-exec keeps
        // the read end out of the server.
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe for the X server");
        }
        _process = ::fork();
        if (_process == 0) {
            // The server goes with the tests, however they end.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipe[1], 3);
            // Keeps the server's own messages out of the test output.
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-noreset",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[1]);
        // The parent's write end is closed by now, so a child that dies, or a fork that failed,
        // leaves the pipe without a writer: read then returns 0 and the number stays empty,
        // instead of this process waiting for ever.
        std::string number;
        char c;
        // The server writes its number and a newline once it can take connections, so this wait is
        // also the wait for it to be ready.
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(pipe[0]);
        if (_process < 0 || number.empty()) {
            throw std::runtime_error("Xvfb did not start");
        }
        _display = ":" + number;
    }

    // 250 asks, 20 ms apart, allow about 5 seconds before SIGKILL.
    static constexpr int kTimesAsked = 250;
    static constexpr auto kBetweenAsks = std::chrono::milliseconds(20);

    pid_t _process = -1;
    std::string _display;
};

}  // namespace

XWindow::XWindow(int width, int height) : _width(width), _height(height) {
    xcb_connection_t* connection = xcb_connect(XServer::Display().c_str(), nullptr);
    // xcb_connect returns an object even when it fails, and that object must be disconnected too.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw std::runtime_error("no connection to the X server");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // The server fills areas that nothing has drawn yet with this colour, so they read back as
    // black.
    const std::uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(connection, window);
    // Waiting for any reply means the server has handled the create and map requests before it.
    // The geometry is not used; xcb allocates the reply with malloc, hence free.
    std::free(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    _surface = {connection, window};
}

XWindow::~XWindow() {
    xcb_destroy_window(_surface.connection, _surface.window);
    xcb_disconnect(_surface.connection);
}

void XWindow::resize(int width, int height) {
    // The values must stand in the order of their mask bits, width before height.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    xcb_configure_window(_surface.connection, _surface.window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    // The same round trip as in the constructor: picture() asks for the full new size, and X
    // refuses a rectangle that reaches outside the window.
    std::free(xcb_get_geometry_reply(
        _surface.connection, xcb_get_geometry(_surface.connection, _surface.window), nullptr));
    _width = width;
    _height = height;
}

Picture XWindow::picture() const {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        _surface.connection,
        xcb_get_image(_surface.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _surface.window, 0, 0,
                      static_cast<std::uint16_t>(_width), static_cast<std::uint16_t>(_height), ~0u),
        nullptr);
    // A refused request gives a null reply, as when the window is not viewable.
    if (!reply) {
        throw std::runtime_error("the window could not be read");
    }
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> owned(reply, &std::free);
    const std::uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    // A 100 by 50 window needs 20000 bytes; a server that packs pixels in three bytes would give
    // fewer, and the loop below would read past the end.
    if (length < _width * _height * 4) {
        throw std::runtime_error("the window's pixels are not 32-bit");
    }
    auto pixels = std::make_shared<image::ImageData>(_width, _height, image::PixelFormat::RGBA);
    // Depth 24 comes as blue, green, red and a pad byte.
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const std::uint8_t* from = data + (std::size_t(y) * _width + x) * 4;
            std::uint8_t* to = pixels->getPixel(x, y);
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            // The pad byte carries no alpha, so it is replaced by full opacity.
            to[3] = 255;
        }
    }
    return Picture(pixels);
}

}  // namespace orvex::test
