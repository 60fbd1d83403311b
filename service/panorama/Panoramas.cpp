/*
 * Makes up a fixed set of panoramas at construction and answers lookups and searches about them as
 * JSON. Both kinds of answer write their records through _record, so a panorama looks the same in
 * either. Neighbours are kept as ids and resolved through find while a record is written. Pointers
 * from find lead into this object's own vectors, so they must not be used after it is gone.
 */
#include "service/panorama/Panoramas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "service/Json.h"

namespace orvex::service {

namespace {

double distance(GridPoint a, GridPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

/// Degrees clockwise from north, from `from` towards `to`.
double bearing(GridPoint from, GridPoint to) {
    // The east offset goes first, which makes the angle run clockwise from north. A point due east
    // gives 90; one due west gives -90, which the next line turns into 270.
    const double degrees = std::atan2(to.x - from.x, to.y - from.y) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

Panorama current(std::string id, GridPoint place, double angle, int shade) {
    return {.id = id,
            .place = place,
            .angle = angle,
            .imagePath = "/2021/07/P" + id,
            .shotDate = "2021-07-15 10:20:30",
            .shotTool = "102",
            .streetName = "Sejong-daero",
            .address = "Jung-gu, Seoul",
            .shade = shade};
}

Panorama past(std::string id, GridPoint place, double angle, std::string date, int shade) {
    // "2019-05-02 09:00:00" gives "2019/05", and so "/2019/05/P91" for panorama 91. The date must
    // keep this layout, and is cut up here before it is moved from below.
    const std::string month = date.substr(0, 4) + "/" + date.substr(5, 2);
    return {.id = id,
            .place = place,
            .angle = angle,
            .imagePath = "/" + month + "/P" + id,
            .shotDate = std::move(date),
            .shotTool = "100",
            .shade = shade};
}

}  // namespace

Panoramas::Panoramas(GridPoint origin) {
    const auto east = [&](int steps) { return GridPoint{origin.x + steps * kSpacing, origin.y}; };
    // Different angles, so that a client that ignores them shows the wrong street.
    _panoramas = {current("101", east(0), 0, 60), current("102", east(1), 45, 120),
                  current("103", east(2), 200, 180)};
    _panoramas[0].pasts = {past("91", origin, 30, "2019-05-02 09:00:00", 210),
                           past("92", origin, 300, "2020-11-30 16:45:00", 240)};
    for (std::size_t i = 0; i < _panoramas.size(); ++i) {
        for (std::size_t j = 0; j < _panoramas.size(); ++j) {
            // Written with additions because the indices are unsigned and i - 1 would wrap at 0.
            // It links 101 to 102, 102 to both others, and 103 to 102.
            if (j + 1 == i || j == i + 1) {
                _panoramas[i].neighbours.push_back(_panoramas[j].id);
            }
        }
    }
}

// Looks at each current panorama and then at its pasts, and returns null for an unknown id.
const Panorama* Panoramas::find(std::string_view id) const {
    for (const Panorama& panorama : _panoramas) {
        if (panorama.id == id) {
            return &panorama;
        }
        for (const Panorama& older : panorama.pasts) {
            if (older.id == id) {
                return &older;
            }
        }
    }
    return nullptr;
}

// Leaves the pasts out, so "91" is known to find but is not current.
bool Panoramas::isCurrent(std::string_view id) const {
    return std::ranges::any_of(_panoramas, [&](const Panorama& p) { return p.id == id; });
}

Json::Value Panoramas::info(std::string_view id) const {
    const Panorama* panorama = find(id);
    Json::Value answer = object({{"cnt", panorama ? 1 : 0}});
    answer["street"] = panorama ? _record(*panorama) : Json::Value();
    return object({{"street_view", answer}});
}

Json::Value Panoramas::search(GridPoint centre, double radius, int pageSize) const {
    std::vector<const Panorama*> found;
    for (const Panorama& panorama : _panoramas) {
        if (distance(panorama.place, centre) <= radius) {
            found.push_back(&panorama);
        }
    }
    // Stable, so equal distances keep the order west to east. With 101 at x = 0, a centre on 102
    // and a radius of 10, the distances 10, 0, 10 give 102, 101, 103.
    std::ranges::stable_sort(found, {},
                             [&](const Panorama* p) { return distance(p->place, centre); });
    // A negative page size counts as 0. The "cnt" below is taken after this cut, so it tells how
    // many records are listed, not how many lay in range.
    found.resize(std::min<std::size_t>(found.size(), std::max(pageSize, 0)));
    Json::Value list(Json::arrayValue);
    for (const Panorama* panorama : found) {
        list.append(_record(*panorama));
    }
    return object(
        {{"street_view", object({{"cnt", static_cast<int>(found.size())}, {"streetList", list}})}});
}

Json::Value Panoramas::_record(const Panorama& panorama) const {
    // The real service writes its coordinates as text and its angles as numbers; a reader takes
    // either.
    Json::Value record = object({{"id", panorama.id},
                                 {"wtmx", std::to_string(panorama.place.x)},
                                 {"wtmy", std::to_string(panorama.place.y)},
                                 {"angle", panorama.angle},
                                 {"img_path", panorama.imagePath},
                                 {"addr", panorama.address},
                                 {"st_name", panorama.streetName},
                                 {"area_type", "1"},
                                 {"shot_tool", panorama.shotTool},
                                 {"shot_date", panorama.shotDate}});
    Json::Value spots(Json::arrayValue);
    for (const std::string& id : panorama.neighbours) {
        // Dereferenced without a test because the constructor takes every neighbour's id from
        // _panoramas itself.
        const Panorama& next = *find(id);
        spots.append(object({{"id", next.id},
                             {"st_name", next.streetName},
                             {"wtmx", next.place.x},
                             {"wtmy", next.place.y},
                             {"pan", bearing(panorama.place, next.place)}}));
    }
    record["spot"] = spots;
    // Starts as an array, so that a panorama without pasts gets an empty list and not null. The
    // entries are built here and not by _record, so they carry no spots or pasts of their own.
    Json::Value pasts(Json::arrayValue);
    for (const Panorama& older : panorama.pasts) {
        pasts.append(object({{"id", older.id},
                             {"wtmx", older.place.x},
                             {"wtmy", older.place.y},
                             {"angle", older.angle},
                             {"img_path", older.imagePath},
                             {"shot_date", older.shotDate},
                             {"shot_tool", older.shotTool}}));
    }
    record["past"] = pasts;
    return record;
}

}  // namespace orvex::service
