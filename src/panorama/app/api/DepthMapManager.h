#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/api/ApiManagerBase.h"
#include "base/io/Uri.h"
#include "content/ContentFwd.h"
#include "panorama/content/data/DepthMap.h"
#include "scene/terrain/TileUriFuncData.h"

namespace orvex::content::reader {
class ITypeReader;
}

namespace orvex::app::api {

/// Downloads the depth map of the panorama that a panorama view moves to, and keeps it, with its
/// depth rows as a texture, until the next one arrives. The view's memory cache keeps the map kept
/// and no other, so that asking for the panorama shown again downloads nothing; a map that another
/// view of the process holds is taken from it, neither downloaded nor decoded again. Frame thread
/// only.
class DepthMapManager final : public NamedApiManager<DepthMapManager> {
public:
    static constexpr std::string_view _Name = "depthmap_manager";
    using NamedApiManager::NamedApiManager;
    ~DepthMapManager() override;

    /// The address templates of depth-map images: the view configuration's "depthmap" address.
    /// The first one serves, followed by the image path and "_W.png".
    void setUri(std::shared_ptr<scene::terrain::TileUriFuncData> data);

    /// Starts the download of a panorama's depth map, cancelling one that is still running.
    void downloadDepthMap(const std::string& imagePath, const std::string& panoId);

    /// What a download hands to the content manager.
    content::ContentCallback onDepthMapDecodingComplete(const std::string& panoId);

    /// Replaces whatever was kept with the map of this image.
    void addDepthMap(const std::shared_ptr<image::ImageData>& image, const std::string& panoId);

    /// Null for a panorama whose map is not kept.
    std::shared_ptr<content::data::DepthMap> getDepthMap(const std::string& panoId) const;
    void removeDepthMap(const std::string& panoId);
    bool hasDepthmap(const std::string& panoId) const;
    /// Whether the map of the last download came, or was found in another view, but memory was too
    /// short to keep it: it is wanted again, until the next download or its cancelling.
    bool isLacking() const { return _isLacking; }

    /// Stops the download that runs, if one does; the map that it was for is wanted no longer.
    void cancelDownload();

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _uploadDepthRows(content::data::DepthMap& map) const;
    /// `addDepthMap`, and the memory cache left with `uri` alone; false, with one line, where
    /// memory ran short.
    bool _takeDepthMap(const std::shared_ptr<image::ImageData>& image, const std::string& panoId,
                       const base::io::Uri& uri);
    /// Leaves the map of `uri` alone in the view's memory cache, forgetting the one that it
    /// replaces.
    void _keepInTheMemoryCache(const base::io::Uri& uri);

    std::unordered_map<std::string, std::shared_ptr<content::data::DepthMap>> _depthMaps;
    std::shared_ptr<content::ICommand> _currentDownload;
    std::shared_ptr<content::reader::ITypeReader> _imageReader;
    std::function<base::io::Uri(const std::string&, int)> _uriFunc;
    base::io::Uri _downloadUri;             ///< Of the last download started.
    std::optional<base::io::Uri> _keptUri;  ///< Of the map kept, once one has come.
    bool _isLacking = false;
};

}  // namespace orvex::app::api
