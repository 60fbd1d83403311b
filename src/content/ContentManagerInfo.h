#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/concurrency/Spinlock.h"
#include "content/ContentType.h"

namespace orvex::content {

/// A snapshot of the loading statistics.
struct ContentLogInfo {
    /// One quantity, by content type and in total.
    struct Tally {
        std::map<ContentType, std::uint32_t> byType;
        std::uint32_t total = 0;

        void add(const ContentType& type, std::uint32_t amount);
        /// 0 for a type that has no entry.
        std::uint32_t of(const ContentType& type) const;
    };

    /// The numbers as a table for the log.
    std::string toString() const;

    Tally downloadBytes;
    Tally doneCount;
    Tally downloadCount;
    Tally tryDownloadCount;
    Tally memoryCachingHitCount;
    Tally fileCachingHitCount;
    std::uint32_t cancelCount = 0;
};

/// The process's loading statistics. The engine does not feed them; a host or a tool may.
/// Any thread.
class ContentManagerInfo {
public:
    /// Made on first use; valid until `Release`.
    static ContentManagerInfo* GetInstance();
    static void Release();

    void addDownloadBytes(const ContentType& type, std::uint32_t bytes);
    void addDownloadCount(const ContentType& type);
    void addTryDownloadCount(const ContentType& type);
    void addMemoryCachingHitCount(const ContentType& type);
    void addFileCachingHitCount(const ContentType& type);
    void addDoneCount(const ContentType& type);
    void addCancelCount();

    /// Asking after a type gives it an entry, and so a line in the table.
    std::uint32_t getDownloadBytes(const ContentType& type);
    std::uint32_t getDownloadCount(const ContentType& type);
    std::uint32_t getTryDownloadCount(const ContentType& type);
    std::uint32_t getMomeryCachingHitCount(const ContentType& type);
    std::uint32_t getFileCachingHitCount(const ContentType& type);
    std::uint32_t getDoneCount(const ContentType& type);

    std::uint32_t getDownloadBytes() const { return _total(_info.downloadBytes); }
    std::uint32_t getDownloadCount() const { return _total(_info.downloadCount); }
    std::uint32_t getTryDownloadCount() const { return _total(_info.tryDownloadCount); }
    std::uint32_t getMomeryCachingHitCount() const { return _total(_info.memoryCachingHitCount); }
    std::uint32_t getFileCachingHitCount() const { return _total(_info.fileCachingHitCount); }
    std::uint32_t getDonCount() const { return _total(_info.doneCount); }
    std::uint32_t getCancelCount() const;

    ContentLogInfo getLogInfo() const;

    /// Leaves the numbers as they are: they count from the start of the process, or from `Release`.
    void reset() {}

private:
    using Tally = ContentLogInfo::Tally;

    void _add(Tally& tally, const ContentType& type, std::uint32_t amount = 1);
    std::uint32_t _entry(Tally& tally, const ContentType& type);
    std::uint32_t _total(const Tally& tally) const;

    /// Against the downloader and reader workers that count while the frame thread reads.
    mutable base::concurrency::Spinlock _lock;
    ContentLogInfo _info;
};

/// Signed counts under content types that are told apart by identity.
using LogMap = std::map<std::shared_ptr<ContentType>, std::int32_t>;

/// For each key of `a`, `result` gets a + b or a - b. Keys that only `b` has are ignored.
void PlusLogMap(LogMap& result, const LogMap& a, const LogMap& b);
void MinusLogMap(LogMap& result, const LogMap& a, const LogMap& b);

}  // namespace orvex::content
