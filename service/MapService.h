#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/Http2Server.h"
#include "service/data/Atlas.h"
#include "service/panorama/PanoramaPictures.h"
#include "service/panorama/Panoramas.h"

namespace orvex::service {

/// Stands in for the real map service, on this machine's loopback interface. It serves from its
/// construction to its destruction. README.md in this folder lists what it offers.
class MapService {
public:
    struct Options {
        std::uint16_t port = 0;      ///< 0 takes a free port.
        std::string fontDirectory;   ///< Its ".otf" files are offered for download.
        bool logRequests = false;    ///< For `server().requests()`.
        int panoramaTileSide = 512;  ///< Pixels; the whole panorama picture is twice as wide.
    };

    /// Throws `std::runtime_error` when the port cannot be opened.
    MapService(std::vector<Feature> features, Options options);

    /// Serves the sample town and logs requests, as tests want it.
    MapService();

    /// The two addresses that a client's settings need, from any service's base address.
    static std::string ViewPrefix(const std::string& baseAddress);
    static std::string FontEndpoint(const std::string& baseAddress);

    /// The middle of the data.
    LonLat centre() const { return toLonLat(_atlas.centre()); }

    /// The street-level panoramas, beside the middle of the data.
    const Panoramas& panoramas() const { return _panoramas; }

    /// Where the panoramas' records, searches and pictures are: the folder of `info/`, `search/`
    /// and `images/`, without a final slash.
    std::string panoramaAddress() const { return _server.baseAddress() + _panoramaRoot; }

    /// Whether a tile or a style is being made at this moment.
    bool isBusy() const { return _making > 0; }

    /// For its address and certificate, and for tests to add routes and faults.
    Http2Server& server() { return _server; }

private:
    void _routeStyles();
    void _routeTiles();
    void _routePanoramas();
    Response _view(const Request& request) const;
    Response _font(const Request& request) const;

    /// Makes a body once and answers with it from then on.
    Response _kept(const std::string& key, const std::function<std::string()>& make);

    const Atlas _atlas;
    const std::string _fontDirectory;
    /// Begins the path of all that clients may cache. It changes with the data and the styles,
    /// because clients cache by path alone.
    const std::string _root;
    const Panoramas _panoramas;
    const PanoramaPictures _pictures;
    /// The panoramas' own part of `_root`: their pictures change with their size.
    const std::string _panoramaRoot;

    std::atomic<int> _making = 0;
    std::mutex _bodiesMutex;
    std::unordered_map<std::string, std::string> _bodies;

    Http2Server _server;  ///< Last, so that its handlers stop before the rest goes.
};

}  // namespace orvex::service
