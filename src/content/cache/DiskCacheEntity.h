#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/container/ByteArray.h"
#include "base/object/ObjectBase.h"
#include "content/DiskCacheType.h"

namespace orvex::content::cache {

/// A row of the disk cache's index, with room for the response that it stands for.
class DiskCacheEntity : public base::object::ObjectBase<base::object::IObject> {
public:
    using Headers = std::map<std::string, std::shared_ptr<std::string>>;

    const std::string& getKey() const { return _key; }
    void setKey(std::string key) { _key = std::move(key); }

    const std::string& getDir() const { return _dir; }
    void setDir(std::string dir) { _dir = std::move(dir); }

    DiskCacheType getType() const { return _type; }
    void setType(DiskCacheType type) { _type = type; }

    std::uint64_t getSize() const { return _size; }
    void setSize(std::uint64_t size) { _size = size; }

    /// The checksum of the stored body.
    std::uint32_t getChecksum() const { return _checksum; }
    void setChecksum(std::uint32_t checksum) { _checksum = checksum; }

    const std::shared_ptr<base::container::ByteArray>& getData() const { return _data; }
    void setData(std::shared_ptr<base::container::ByteArray> data) { _data = std::move(data); }

    std::int64_t getAtime() const { return _atime; }
    void setAtime(std::int64_t atime) { _atime = atime; }

    std::int64_t getCtime() const { return _ctime; }
    void setCtime(std::int64_t ctime) { _ctime = ctime; }

    const std::shared_ptr<Headers>& getResponseHeaders() const { return _headers; }
    void setResponseHeaders(std::shared_ptr<Headers> headers) { _headers = std::move(headers); }

    /// Takes the headers from lines of the form "name:value\n". Empty text changes nothing.
    void setResponseHeaders(std::string_view text);

    /// "name: value\r\n" for each header that has both, in the order of the names.
    std::shared_ptr<std::string> getResponseHeaderString() const;

    /// Whether it has a key and a body.
    bool isValid() const;

private:
    std::string _key;
    std::string _dir;
    DiskCacheType _type = DiskCacheType::ShortTerm;
    std::uint64_t _size = 0;
    std::uint32_t _checksum = 0;
    std::shared_ptr<base::container::ByteArray> _data;
    std::shared_ptr<Headers> _headers;
    std::int64_t _atime = 0;
    std::int64_t _ctime = 0;
};

/// The rows that a query found.
class DiskCacheEntityList : public base::object::ObjectBase<base::object::IObject> {
public:
    using Entities = std::vector<std::shared_ptr<DiskCacheEntity>>;

    void addEntity(std::shared_ptr<DiskCacheEntity> entity) {
        _entities.push_back(std::move(entity));
    }
    const Entities& getEntities() const { return _entities; }

private:
    Entities _entities;
};

}  // namespace orvex::content::cache
