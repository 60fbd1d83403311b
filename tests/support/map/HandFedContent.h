#pragma once

#include <map>
#include <vector>

#include "base/event/EventDispatcherBase.h"
#include "content/IContentManager.h"

namespace orvex::test {

/// A content manager whose loads are answered by the test, when and in what order it likes.
class HandFedContent final : public base::event::EventDispatcherBase<content::IContentManager> {
public:
    using Object = std::shared_ptr<base::object::IObject>;
    using Command = std::shared_ptr<base::command::ICommand>;

    /// Fails the test if the tile is in flight already. While loads are refused, throws as a
    /// request throws where memory runs short.
    Command load(const content::LoadingOption& option, content::ContentCallback callback) override;

    void refuseLoads(bool refuses) { _refusesLoads = refuses; }

    /// Every request so far, in order.
    const std::vector<content::LoadingOption>& requests() const { return _requests; }

    /// The addresses that the memory cache was told to forget, in order, and how many times it
    /// was shrunk.
    const std::vector<std::string>& forgotten() const { return _forgotten; }
    int shrinks() const { return _shrinks; }

    /// The tiles whose request has been neither answered nor cancelled, in key order.
    std::vector<content::TileKey> pending() const;
    void answer(const content::TileKey& key, const Object& result);

    Object loadSync(const content::LoadingOption&) override { return nullptr; }
    Object loadSyncFromDiskCache(const content::LoadingOption&) override { return nullptr; }
    Object loadSyncFromMemory(const content::LoadingOption&, const std::string&,
                              const std::shared_ptr<content::ByteArray>&) override {
        return nullptr;
    }
    Command requestProcessing(std::function<void()>, std::function<void()>,
                              content::Priority) override {
        return nullptr;
    }
    void excute() override {}
    void setExcutionTime(std::uint32_t) override {}
    void reset() override {}
    void clearMemoryCache() override {}
    void forgetMemoryCache(const base::io::Uri& uri) override { _forgotten.push_back(uri.text); }
    void shrinkMemoryCache(const std::function<bool(const IObject&)>&) override { ++_shrinks; }
    void clearDiskCache() override {}
    void initialize() override {}
    void release() override {}
    void addTypeReader(const std::shared_ptr<content::reader::ITypeReader>&) override {}
    std::shared_ptr<content::reader::ITypeReader> getTypeReader(
        const content::ContentType&) const override {
        return nullptr;
    }
    void removeTypeReader(const content::ContentType&) override {}
    std::shared_ptr<content::IDownloaderManager> getDownloadManager() const override {
        return nullptr;
    }
    std::int32_t getDiskCacheCount() const override { return -1; }

private:
    struct Load {
        Command command;
        content::ContentCallback callback;
    };

    std::vector<content::LoadingOption> _requests;
    std::vector<std::string> _forgotten;
    int _shrinks = 0;
    bool _refusesLoads = false;
    std::map<content::TileKey, Load> _loads;
};

}  // namespace orvex::test
