/*
 * Fills the records of a panorama, of its neighbours and of a search from the service's JSON. A
 * search hands each entry that it keeps to a result, which reads its own members first, then its
 * spots, then its pasts. Each list grows by appending up to a fixed bound, and what finds no room
 * is counted, so that one error line after the reading tells the whole number. A past's date stays
 * raw until the sorting is done, since the display form loses the day.
 */
#include "panorama/content/data/WayscapeResult.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/Log.h"

namespace orvex::content::data {

namespace {

/// Reads the text under `key`, and leaves it empty where it is longer than `maxBytes`. Returns
/// whether it was.
bool readBoundedText(const Json::Value& value, const char* key, std::string& text,
                     std::size_t maxBytes) {
    // A missing member leaves the text as it was, so only text read just now is measured. The
    // limit counts bytes, not characters, and a text of exactly `maxBytes` is kept.
    if (json::readText(value, key, text) && text.size() > maxBytes) {
        text.clear();
        return true;
    }
    return false;
}

}  // namespace

void WayscapeSpot::updateWithJsonValue(const Json::Value& value) {
    _read(value);
}

bool WayscapeSpot::_read(const Json::Value& value) {
    json::readText(value, "id", _panoId);
    const bool tooLong =
        readBoundedText(value, "st_name", _streetName, WayscapeResult::kMaxStreetNameBytes);
    json::readNumber(value, "wtmx", _photoX);
    json::readNumber(value, "wtmy", _photoY);
    _position = photoXYto3857(_photoX, _photoY);
    json::readNumber(value, "pan", _angle);
    return tooLong;
}

void WayscapeResult::updateWithJsonValue(const Json::Value& value) {
    const bool dated = _readShot(value, "orvex/panorama/content/data/WayscapeResult");
    std::size_t longTexts = readBoundedText(value, "addr", _address, kMaxAddressBytes) ? 1 : 0;
    longTexts += readBoundedText(value, "st_name", _streetName, kMaxStreetNameBytes) ? 1 : 0;
    json::readText(value, "area_type", _areaType);
    // Without a date in this object the field may still hold one that an earlier call already
    // rewrote, so only a fresh raw date is formatted.
    if (dated) {
        changeDataStringFormat();
    }
    std::size_t dropped = 0;
    for (const Json::Value& element : json::arrayMember(value, "spot")) {
        // The loop goes on past the bound to count the rest: 11 spots read into a new record give
        // 8 kept and `dropped` 3.
        if (_spots.size() == kMaxSpots) {
            ++dropped;
            continue;
        }
        auto spot = std::make_shared<WayscapeSpot>();
        longTexts += spot->_read(element) ? 1 : 0;
        _spots.push_back(std::move(spot));
    }
    if (dropped > 0) {
        common::log2Error(common::kCoreTag,
                          "the panorama %s links to %zu neighbours past the %zu that it may have; "
                          "they are dropped",
                          getPanoId().c_str(), dropped, kMaxSpots);
    }
    if (longTexts > 0) {
        common::log2Error(common::kCoreTag,
                          "the panorama %s has %zu addresses or street names longer than they may "
                          "be (%zu and %zu bytes); they are left empty",
                          getPanoId().c_str(), longTexts, kMaxAddressBytes, kMaxStreetNameBytes);
    }
    if (const std::size_t droppedPasts = _readPasts(value); droppedPasts > 0) {
        common::log2Error(common::kCoreTag,
                          "the panorama %s has %zu older panoramas past the %zu that it may keep; "
                          "the oldest are dropped",
                          getPanoId().c_str(), droppedPasts, kMaxPasts);
    }
}

std::size_t WayscapeResult::_readPasts(const Json::Value& value) {
    const Json::Value& elements = json::arrayMember(value, "past");
    if (elements.empty()) {
        return 0;
    }
    // Only the newest that there is room for become records: their raw dates, which sort as the
    // dates do, are compared first.
    struct Dated {
        std::string date;
        Json::ArrayIndex index;
    };
    std::vector<Dated> dated;
    dated.reserve(elements.size());
    for (Json::ArrayIndex index = 0; index < elements.size(); ++index) {
        Dated entry{.index = index};
        json::readText(elements[index], "shot_date", entry.date);
        dated.push_back(std::move(entry));
    }
    // The inner minimum keeps the unsigned subtraction from wrapping. With 60 pasts held and 10 in
    // the document, `room` is 4, `kept` is 4 and 6 are reported as dropped.
    const std::size_t room = kMaxPasts - std::min(_pasts.size(), kMaxPasts);
    const std::size_t kept = std::min(room, dated.size());
    // Newest first; among equal dates, in the document's order.
    const auto newerFirst = [](const Dated& a, const Dated& b) {
        // The index decides ties because a partial sort keeps no order among equals. An entry
        // without a date has empty text and comes after the dated ones.
        return a.date != b.date ? a.date > b.date : a.index < b.index;
    };
    std::ranges::partial_sort(dated, dated.begin() + static_cast<std::ptrdiff_t>(kept), newerFirst);

    std::vector<std::shared_ptr<WayscapePast>> pasts;
    pasts.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        auto past = std::make_shared<WayscapePast>();
        past->updateWithJsonValue(elements[dated[i].index]);
        // Only now, as "2021-07-15" and "2021-07-02" both become "2021.07" and could no longer be
        // told apart.
        past->changeDataStringFormat();
        pasts.push_back(std::move(past));
    }
    _pasts.insert(_pasts.end(), pasts.begin(), pasts.end());
    return dated.size() - kept;
}

void WayscapeRangeSearchResult::updateWithJsonValue(const Json::Value& value) {
    _read(value, false);
}

void WayscapeRangeSearchResult::readUsable(const Json::Value& value) {
    _read(value, true);
}

void WayscapeRangeSearchResult::_read(const Json::Value& value, bool usableOnly) {
    std::size_t dropped = 0;
    std::string id;
    for (const Json::Value& element : json::arrayMember(value, "streetList")) {
        // The id as the record would read it.
        id.clear();
        if (usableOnly && (!json::readText(element, "id", id) || id.empty() ||
                           id == scene::panorama::INVALID_PANOID)) {
            continue;
        }
        // Tested after the id, so an entry passed over as unusable is neither kept nor counted:
        // for `readUsable` on a new record, 20 entries with 3 unusable give 16 kept and 1 dropped.
        if (_results.size() >= kMaxResults) {
            ++dropped;
            continue;
        }
        auto result = std::make_shared<WayscapeResult>();
        result->updateWithJsonValue(element);
        addResult(std::move(result));
    }
    if (dropped > 0) {
        common::log2Error(common::kCoreTag,
                          "a panorama search lists %zu panoramas past the %zu that it may keep; "
                          "they are dropped",
                          dropped, kMaxResults);
    }
}

}  // namespace orvex::content::data
