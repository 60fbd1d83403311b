#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/config/uri/UriData.h"
#include "base/object/ObjectBase.h"
#include "scene/terrain/TileUriFuncData.h"

namespace orvex::app::config::uri {

using scene::terrain::TileUriFuncData;

/// Turns a layer's address template into what the tile system makes each tile's address from.
/// Frame thread only.
class ITileUri : public base::object::IObject {
public:
    /// Always the same object, so whoever shares it sees later changes.
    virtual const std::shared_ptr<TileUriFuncData>& getTileUriFuncData() const = 0;

    virtual const UriData& getData() const = 0;
    virtual void setData(const UriData& data) = 0;

    /// The query item that tells the service who asks. It takes effect with the next `setData`.
    virtual void setAppInfo(const std::string& appInfo) = 0;
    virtual const std::string& getAppInfo() const = 0;

protected:
    virtual void _updateUri() = 0;
};

class TileUriBase : public base::object::ObjectBase<ITileUri> {
public:
    const std::shared_ptr<TileUriFuncData>& getTileUriFuncData() const override {
        return _funcData;
    }
    const UriData& getData() const override { return _data; }
    void setData(const UriData& data) override;
    void setAppInfo(const std::string& appInfo) override { _appInfo = appInfo; }
    const std::string& getAppInfo() const override { return _appInfo; }

protected:
    bool _hasQuery() const { return _data.uri.find('?') != std::string::npos; }

private:
    UriData _data;
    const std::shared_ptr<TileUriFuncData> _funcData = std::make_shared<TileUriFuncData>();
    std::string _appInfo;
};

/// For shape layers. "|4|" in the template spreads the tiles over four numbered servers.
class TileUri final : public TileUriBase {
private:
    void _updateUri() override;
};

/// For label layers, whose requests also name a language.
class LabelTileUri final : public TileUriBase {
public:
    const std::string& getLanguage() const { return _language; }
    void setLanguage(const std::string& language);

private:
    void _updateUri() override;

    std::string _language = "ko";
    bool _hFlag = false;
};

struct RequestUriFuncData {
    std::vector<std::string> templates;
    std::uint32_t placeholderStart = UriData::kNoPlaceholder;
    std::unordered_map<std::string, std::string> parameters;  ///< For the requester to fill.
};

/// The same for requests that are not for tiles.
class RequestUri final : public base::object::ObjectBase<base::object::IObject> {
public:
    const UriData& getData() const { return _data; }
    void setData(const UriData& data);
    const std::shared_ptr<RequestUriFuncData>& getRequestUriFuncData() const { return _funcData; }

private:
    void _updateUri();

    UriData _data;
    const std::shared_ptr<RequestUriFuncData> _funcData = std::make_shared<RequestUriFuncData>();
};

}  // namespace orvex::app::config::uri
