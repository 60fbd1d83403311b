/*
 * Turns the command line into one of three runs: print the usage, write a dense city as GeoJSON to
 * standard output, or serve maps until a stop signal arrives. The words are parsed once into a
 * plain record, and the program takes the first run that the record asks for, help before the
 * dense city and that before serving. Errors derived from std::exception travel up to the handler
 * of main, which prints one line and returns 1.
 */
#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "service/MapService.h"
#include "service/data/DenseCity.h"
#include "service/data/GeoJson.h"

namespace {

namespace service = orvex::service;

const char* const kUsage =
    "usage: orvex-map-service [--data FILE] [--port N] [--certificate OUT.pem]\n"
    "       orvex-map-service --write-dense-city BLOCKS\n"
    "Serves maps and panoramas over HTTP/2 with TLS on 127.0.0.1, as the framework asks for them.\n"
    "  --data FILE           cuts tiles from a GeoJSON FeatureCollection, plain or gzip; without\n"
    "                        it, serves a town that it makes up\n"
    "  --port N              listens on port N; without it, or with 0, a free port is chosen\n"
    "  --certificate OUT.pem writes the certificate that a client is to trust\n"
    "  --write-dense-city BLOCKS\n"
    "                        writes a downtown of BLOCKS blocks a side around the town's centre,\n"
    "                        as dense as the densest real ones, as GeoJSON on standard output, "
    "for\n"
    "                        --data, and ends\n"
    "  --help                prints this and ends\n"
    "Once it listens, it prints its base address (https://127.0.0.1:PORT) on standard output,\n"
    "and serves until it is stopped by SIGINT (Ctrl-C) or SIGTERM.\n";

/// The largest dense city that may be written, that of the benchmarks: 166,868 features, 53 MB.
constexpr int kMostBlocks = 100;

struct Arguments {
    std::string data;
    std::string certificate;
    std::uint16_t port = 0;
    int denseCityBlocks = 0;  ///< Blocks a side of a dense city to write; none if 0.
    bool help = false;
};

Arguments parseArguments(int count, char** words) {
    Arguments arguments;
    // Options go in pairs, so the word after an option is its value whatever it looks like:
    // "--data --port" reads a file named "--port". A repeated option keeps its last value.
    for (int i = 1; i < count; i += 2) {
        const std::string_view option = words[i];
        const std::string_view value = i + 1 < count ? words[i + 1] : "";
        if (option == "--help") {
            return {.help = true};
        }
        bool understood = !value.empty();
        if (option == "--data") {
            arguments.data = value;
        } else if (option == "--certificate") {
            arguments.certificate = value;
        } else if (option == "--write-dense-city") {
            const auto [end, error] =
                std::from_chars(value.begin(), value.end(), arguments.denseCityBlocks);
            understood = error == std::errc() && end == value.end() &&
                         arguments.denseCityBlocks > 0 && arguments.denseCityBlocks <= kMostBlocks;
        } else {
            // Unknown options land here too and are refused by the test of the name. Requiring the
            // parse to stop at the end refuses "80a", and the 16-bit type refuses 65536.
            const auto [end, error] = std::from_chars(value.begin(), value.end(), arguments.port);
            understood = option == "--port" && error == std::errc() && end == value.end();
        }
        if (!understood) {
            throw std::runtime_error(
                "the options are [--data FILE] [--port N] [--certificate OUT.pem] or "
                "--write-dense-city BLOCKS; try --help");
        }
    }
    return arguments;
}

// Starts from the path of the running executable, so the working directory does not matter: a
// program in /opt/bin gets /opt/bin/../share/orvex/bundle/assets/svc/fonts. A link that cannot be
// read throws.
std::string bundledFonts() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
           "../share/orvex/bundle/assets/svc/fonts";
}

}  // namespace

int main(int count, char** words) try {
    const Arguments arguments = parseArguments(count, words);
    if (arguments.help) {
        std::cout << kUsage;
        return 0;
    }
    if (arguments.denseCityBlocks > 0) {
        std::cout << service::writeGeoJson(service::makeDenseCity(arguments.denseCityBlocks))
                  << '\n';
        return 0;
    }
    // Runs before the signals are blocked, so Ctrl-C still ends a long load at once.
    std::vector<service::Feature> features = service::loadFeatures(arguments.data);

    // Blocked before any thread starts, so that only `sigwait` hears them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    service::MapService maps(std::move(features),
                             {.port = arguments.port, .fontDirectory = bundledFonts()});
    if (!arguments.certificate.empty()) {
        maps.server().writeCertificate(arguments.certificate);
    }
    // Comes after the certificate is written, so whoever waits for this line finds the file in
    // place. The flush is needed because sigwait blocks next, and a reader on a pipe could
    // otherwise wait for buffered text.
    std::cout << maps.server().baseAddress() << std::endl;

    int received = 0;
    sigwait(&stops, &received);
    return 0;
} catch (const std::exception& error) {
    std::cerr << "orvex-map-service: " << error.what() << '\n';
    return 1;
}
