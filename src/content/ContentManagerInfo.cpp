/*
 * Keeps the process's statistics of content loading, by content type and in total: tries,
 * downloads, bytes, cache hits and cancellations. Workers count through `_add` and read through
 * `_entry`, both under the instance's `_lock`, while `instanceMutex` guards only the making and
 * dropping of the instance. `getLogInfo` hands out a copy, which `toString` can then format
 * without holding up the workers.
 */
#include "content/ContentManagerInfo.h"

#include <cmath>
#include <functional>
#include <locale>
#include <mutex>
#include <sstream>

namespace orvex::content {
namespace {

/// The statistics are one for the process. Against the downloader and reader workers of every
/// content manager, which may reach the instance while the frame thread makes or drops it.
std::mutex instanceMutex;
std::unique_ptr<ContentManagerInfo> instance;

/// To the nearest thousandth.
double toMebibytes(std::uint32_t bytes) {
    constexpr double kBytesPerMebibyte = 1 << 20;
    constexpr double kSteps = 1000.0;
    // Scales up, rounds and scales back: 1,000,000 bytes are 0.95367 MiB, which becomes 953.67,
    // then 954, then 0.954.
    return std::round(bytes / kBytesPerMebibyte * kSteps) / kSteps;
}

template <class Operation>
void combine(LogMap& result, const LogMap& a, const LogMap& b, Operation operation) {
    for (const auto& [type, count] : a) {
        const auto other = b.find(type);
        // A type that `b` lacks leaves the count of `a` as it is, for a sum and a difference
        // alike: 5 against nothing stays 5. `result` is not cleared first, so entries for types
        // that `a` lacks survive in it.
        result[type] = other == b.end() ? count : operation(count, other->second);
    }
}

}  // namespace

void ContentLogInfo::Tally::add(const ContentType& type, std::uint32_t amount) {
    // A type seen for the first time starts from zero. Type and total grow together here, which
    // keeps the total equal to the sum over the types.
    byType[type] += amount;
    total += amount;
}

std::uint32_t ContentLogInfo::Tally::of(const ContentType& type) const {
    // Looks the type up without adding it, so a report can ask about types that were never
    // counted.
    const auto found = byType.find(type);
    return found == byType.end() ? 0 : found->second;
}

std::string ContentLogInfo::toString() const {
    std::ostringstream text;
    // Keeps the numbers the same whatever the global locale is: another one could group thousands
    // or write a decimal comma.
    text.imbue(std::locale::classic());

    // The columns are: tried, done, size.
    text << "\n*********************************"
         << "\n\t\t시도\t완료\t용량\n";
    // The types tried make the rows, and `of` fills the gaps: a type tried 3 times with nothing
    // finished or downloaded shows 3, 0 and 0.
    for (const auto& [type, tries] : tryDownloadCount.byType) {
        text << type.getName() << "\t" << tries << "\t" << doneCount.of(type) << "\t"
             << toMebibytes(downloadBytes.of(type)) << "\r";
    }

    text << "\ttotal\n";
    text << "\t시도: " << tryDownloadCount.total << "\n";
    text << "\t완료: " << downloadCount.total << "\n";
    text << "\t용량: " << toMebibytes(downloadBytes.total) << "\n\n";

    text << "\nhit a cache\n"
         << "\tmemory\tdisk\n";
    for (const auto& [type, hits] : fileCachingHitCount.byType) {
        text << "\t" << type.getName() << ": " << memoryCachingHitCount.of(type) << "\t" << hits
             << "\n";
    }
    return text.str();
}

ContentManagerInfo* ContentManagerInfo::GetInstance() {
    const std::lock_guard lock(instanceMutex);
    // Made on first use, and again on the first use after `Release`, when all counts start from
    // zero.
    if (!instance) {
        instance = std::make_unique<ContentManagerInfo>();
    }
    // Still owned by `instance`: the pointer is good only until `Release`, so callers should ask
    // for it each time rather than keep it.
    return instance.get();
}

void ContentManagerInfo::Release() {
    const std::lock_guard lock(instanceMutex);
    instance.reset();
}

void ContentManagerInfo::addDownloadBytes(const ContentType& type, std::uint32_t bytes) {
    _add(_info.downloadBytes, type, bytes);
}

void ContentManagerInfo::addDownloadCount(const ContentType& type) {
    _add(_info.downloadCount, type);
}

void ContentManagerInfo::addTryDownloadCount(const ContentType& type) {
    _add(_info.tryDownloadCount, type);
}

void ContentManagerInfo::addMemoryCachingHitCount(const ContentType& type) {
    _add(_info.memoryCachingHitCount, type);
}

void ContentManagerInfo::addFileCachingHitCount(const ContentType& type) {
    _add(_info.fileCachingHitCount, type);
}

void ContentManagerInfo::addDoneCount(const ContentType& type) {
    _add(_info.doneCount, type);
}

void ContentManagerInfo::addCancelCount() {
    // Cancellations have no type and so no tally, which is why this locks for itself instead of
    // going through `_add`.
    const std::lock_guard guard(_lock);
    ++_info.cancelCount;
}

std::uint32_t ContentManagerInfo::getDownloadBytes(const ContentType& type) {
    return _entry(_info.downloadBytes, type);
}

std::uint32_t ContentManagerInfo::getDownloadCount(const ContentType& type) {
    return _entry(_info.downloadCount, type);
}

std::uint32_t ContentManagerInfo::getTryDownloadCount(const ContentType& type) {
    return _entry(_info.tryDownloadCount, type);
}

std::uint32_t ContentManagerInfo::getMomeryCachingHitCount(const ContentType& type) {
    return _entry(_info.memoryCachingHitCount, type);
}

std::uint32_t ContentManagerInfo::getFileCachingHitCount(const ContentType& type) {
    return _entry(_info.fileCachingHitCount, type);
}

std::uint32_t ContentManagerInfo::getDoneCount(const ContentType& type) {
    return _entry(_info.doneCount, type);
}

std::uint32_t ContentManagerInfo::getCancelCount() const {
    const std::lock_guard guard(_lock);
    return _info.cancelCount;
}

ContentLogInfo ContentManagerInfo::getLogInfo() const {
    const std::lock_guard guard(_lock);
    // The copy is made before the guard lets go, so all its counts belong to one moment.
    return _info;
}

// Callers pass a reference to a member of `_info` before the lock is held; that reads nothing, and
// the tally is touched only under the guard.
void ContentManagerInfo::_add(Tally& tally, const ContentType& type, std::uint32_t amount) {
    const std::lock_guard guard(_lock);
    tally.add(type, amount);
}

std::uint32_t ContentManagerInfo::_entry(Tally& tally, const ContentType& type) {
    const std::lock_guard guard(_lock);
    // Unlike `Tally::of`, this adds a zero entry for a type not yet counted, so even reading
    // changes the map and needs the lock.
    return tally.byType[type];
}

std::uint32_t ContentManagerInfo::_total(const Tally& tally) const {
    const std::lock_guard guard(_lock);
    return tally.total;
}

void PlusLogMap(LogMap& result, const LogMap& a, const LogMap& b) {
    combine(result, a, b, std::plus{});
}

// The order matters: `b` is taken from `a`, so 7 in `a` and 2 in `b` give 5.
void MinusLogMap(LogMap& result, const LogMap& a, const LogMap& b) {
    combine(result, a, b, std::minus{});
}

}  // namespace orvex::content
