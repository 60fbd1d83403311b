// A map beside panorama views whose service sends every answer that a panorama reads at the bound
// that the framework allows it: a panorama's record (its address, road names, links and older
// panoramas), a search's list, and a depth map. Each view's host asks for a panorama again every
// two seconds of the engine's clock, by ID and by place, and searches; then the service turns
// honest, its bad minute over. Beside the same script with honest answers, this shows what the
// answers cost the process: its resident memory at the peak, its CPU (without what making the
// answers takes, which a real service spends on its own machine), its longest frame, how long the
// engine takes to stop, and whether the views draw as the honest ones once the service is honest:
// at a panorama that no view asked for before, and, counted apart, where they had been.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BadMinute.h"
#include "Measures.h"
#include "app/IAppEngine.h"
#include "content/AsyncContentManager.h"
#include "content/Bitmaps.h"
#include "image/PixelFormat.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "service/Json.h"
#include "service/panorama/PanoramaPictures.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "support/content/Assets.h"
#include "support/panorama/PanoramaStage.h"

namespace orvex::app {
namespace {

using api::WayscapeSceneManager;
using content::data::WayscapeResult;
using content::reader::WayscapeDocumentTypeReader;
using content::reader::WayscapeRangeSearchDocumentTypeReader;

/// What the service sends at the framework's bounds.
enum Answers : int {
    kHonest = 0,
    kRecords = 1,    ///< Every panorama's record, and so every past's.
    kSearches = 2,   ///< Every search's list.
    kDepthMaps = 4,  ///< Every depth map.
    kAll = kRecords | kSearches | kDepthMaps,
    /// Not an answer but the host's walk: each asking is for a panorama of its own, whose pictures
    /// have a path of their own, as along a street of many panoramas.
    kWalk = 8,
};

/// The engine's time between two askings of a host, and how many askings a run has. A host's
/// asking waits until what it asked for has come.
constexpr int kFramesBetweenAskings = 125;
constexpr int kAskings = 20;
constexpr int kPanoramaWidth = 320;
constexpr int kPanoramaHeight = 240;

std::string text(std::size_t bytes, char letter) {
    return std::string(bytes, letter);
}

/// `record`, one of the service's, with an address and street names as long as they may be, as
/// many links as it may keep, each with a street name as long as it may be, and then as many older
/// panoramas as `room` bytes of text allow. A past of the service has no links of its own; its
/// links are then those of the panorama of its place.
Json::Value recordAtItsBounds(const service::Panoramas& panoramas, Json::Value record,
                              std::size_t room) {
    if (record["spot"].empty()) {
        record["spot"] = panoramas.info(panoramas.all()[0].id)["street_view"]["street"]["spot"];
    }
    record["addr"] = text(WayscapeResult::kMaxAddressBytes, 'a');
    record["st_name"] = text(WayscapeResult::kMaxStreetNameBytes, 's');
    Json::Value spots(Json::arrayValue);
    for (std::size_t i = 0; i < WayscapeResult::kMaxSpots; ++i) {
        Json::Value spot = record["spot"][static_cast<int>(i % record["spot"].size())];
        spot["st_name"] = text(WayscapeResult::kMaxStreetNameBytes, static_cast<char>('b' + i));
        spot["pan"] = 45.0 * static_cast<double>(i);
        spots.append(spot);
    }
    record["spot"] = spots;
    const Json::Value model = record["past"].empty() ? record : record["past"][0];
    Json::Value pasts(Json::arrayValue);
    std::size_t length = service::toText(record).size();
    for (int i = 0;; ++i) {
        Json::Value past;
        past["id"] = "P" + std::to_string(i);
        past["wtmx"] = model["wtmx"];
        past["wtmy"] = model["wtmy"];
        past["angle"] = model["angle"];
        past["img_path"] = model["img_path"];
        // In no order, as a service may send them.
        past["shot_date"] = std::to_string(2000 + (i * 7919) % 25) + "-0" +
                            std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + " 10:20:30";
        past["shot_tool"] = model["shot_tool"];
        const std::size_t more = service::toText(past).size() + 1;
        if (length + more > room) {
            break;
        }
        length += more;
        pasts.append(past);
    }
    record["past"] = pasts;
    return record;
}

/// The service's answer for one panorama, at every bound if `atBounds`: just within the longest
/// that a record's answer may be.
Json::Value infoDocument(const service::Panoramas& panoramas, const std::string& id,
                         bool atBounds) {
    Json::Value answer = panoramas.info(id);
    if (atBounds && answer["street_view"]["cnt"].asInt() == 1) {
        constexpr std::size_t kEnvelope = 64;
        answer["street_view"]["street"] =
            recordAtItsBounds(panoramas, answer["street_view"]["street"],
                              WayscapeDocumentTypeReader::kMaxBytes - kEnvelope);
    }
    return answer;
}

std::string infoAnswer(const service::Panoramas& panoramas, const std::string& id, bool atBounds) {
    return service::toText(infoDocument(panoramas, id, atBounds));
}

/// Begins the IDs of the panoramas of a walk, and the paths of their pictures.
constexpr const char* kWalkPrefix = "walk";
/// A panorama of the walk's kind that no host asks for until the service is honest.
constexpr const char* kUnvisited = "walk-once-honest";

/// The record of the panorama of a walk `id`: the first panorama of the service, under that ID and
/// with its pictures under a path of their own.
std::string walkAnswer(const service::Panoramas& panoramas, const std::string& id, bool atBounds) {
    Json::Value answer = infoDocument(panoramas, panoramas.all()[0].id, atBounds);
    Json::Value& record = answer["street_view"]["street"];
    record["id"] = id;
    record["img_path"] = "/" + id + record["img_path"].asString();
    return service::toText(answer);
}

/// A search's answer, at every bound if `atBounds`: its panoramas at theirs, again and again,
/// just within the longest that a search's answer may be.
std::string searchAnswer(const service::Panoramas& panoramas, const service::Request& request,
                         bool atBounds) {
    const auto number = [&](const char* name) {
        return std::stod(request.parameter(name).value_or("0"));
    };
    const int pageSize = static_cast<int>(number("PAGE_SIZE"));
    Json::Value answer =
        panoramas.search({number("PX"), number("PY")}, number("RAD"), std::max(pageSize, 1));
    Json::Value& list = answer["street_view"]["streetList"];
    if (!atBounds) {
        return service::toText(answer);
    }
    // The host's searches are sent at a point that the service finds nothing near; a hostile
    // service answers them all the same.
    if (list.empty()) {
        list = panoramas.search(panoramas.all()[0].place, 1000, 10)["street_view"]["streetList"];
    }
    Json::Value records(Json::arrayValue);
    std::size_t length = 64;
    for (Json::ArrayIndex i = 0;; ++i) {
        const Json::Value record = recordAtItsBounds(panoramas, list[i % list.size()], 16 * 1024);
        const std::size_t more = service::toText(record).size() + 1;
        if (length + more > WayscapeRangeSearchDocumentTypeReader::kMaxBytes) {
            break;
        }
        length += more;
        records.append(record);
    }
    answer["street_view"]["cnt"] = records.size();
    list = records;
    return service::toText(answer);
}

double threadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

/// A depth map as large as one may be, in RGBA; made once, before any run is timed.
const std::string& depthMapAtItsBound() {
    static const std::string png = test::makePng(
        content::kMaxDepthMapSide, content::kMaxDepthMapSide, image::PixelFormat::RGBA, 0x204060FF);
    return png;
}

/// A map view and `panoramas` panorama views of the local service, whose answers are at their
/// bounds as `answers` says until `beHonest`.
struct Sweep {
    Sweep(int panoramaCount, int answers)
        : town({.width = 2 * kPanoramaWidth, .height = 2 * kPanoramaHeight}),
          _answers(answers),
          _pictures(town.service().panoramas(), 512),
          _depthMap(depthMapAtItsBound()) {
        _route();
        town.open();
        for (int i = 0; i < panoramaCount; ++i) {
            api::ViewCreateData data;
            data.name = "wayscape" + std::to_string(i);
            data.viewport = {kPanoramaWidth * (i % 2), kPanoramaHeight * (i / 2 % 2),
                             kPanoramaWidth, kPanoramaHeight};
            auto view = api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
            scenes.push_back(WayscapeSceneManager::Get(town.engine.get(), view.get()));
            views.push_back(std::move(view));
        }
    }

    /// The service turns honest once its bad minute has passed, as far on the engine's clock as
    /// an app's would have run by then.
    void beHonest() {
        _answers = _answers & kWalk;
        town.engine.clock().advance(bench::kBadMinute);
    }

    /// What the routes of this sweep took to make their answers, which the real service would
    /// have spent on its own machine.
    double serviceCpuSeconds() const { return static_cast<double>(_serviceCpu) / 1e6; }

    math::Vector3d placeOf(const std::string& id) const {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        return test::PanoramaStage::fromGrid(panorama.place.x, panorama.place.y);
    }

    /// The `turn`-th asking of every view's host: a panorama by ID, by place, or a past.
    void ask(int turn) {
        static const std::string kIds[] = {"101", "102", "103", "91"};
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            if (_answers & kWalk) {
                scenes[i]->requestWayscape(kWalkPrefix + std::to_string(turn * scenes.size() + i),
                                           placeOf("101"), {}, {});
                continue;
            }
            const std::string& id = kIds[(static_cast<std::size_t>(turn) + i) % std::size(kIds)];
            const bool byPlace = (turn + static_cast<int>(i)) % 3 == 1;
            scenes[i]->requestWayscape(byPlace ? "" : id, placeOf(id == "91" ? "101" : id), {}, {});
        }
    }

    /// Every view's host searches round the panoramas.
    void search() {
        for (const auto& each : scenes) {
            each->searchWayscape(placeOf("102"), 100, 10);
        }
    }

    bool isIdle() const {
        const auto idle = [](const std::shared_ptr<view::IRenderView>& view) {
            return dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager())
                .isIdle();
        };
        return idle(town.view) && std::ranges::all_of(views, idle);
    }

    /// The tiles, previews and masks of the panoramas shown that still lack room.
    int countLackingRoom() const {
        int lacking = 0;
        for (const auto& view : views) {
            for (const auto& [id, layer] : view->getSceneManager()->getLayers()) {
                for (const auto& [key, shape] : layer->getContentTiles()) {
                    lacking += shape && !shape->getShortfall().isWhole() ? 1 : 0;
                }
            }
        }
        return lacking;
    }

    /// One frame of the engine's clock, timed.
    void frame() {
        bench::timeFrame(longestFrame, [&] { town.engine.frame(); });
    }

    /// Until nothing loads, the clock standing while anything does.
    void settle() {
        int quiet = 0;
        const bool settled = test::waitUntil([&] {
            const bool idle = isIdle();
            bench::timeFrame(longestFrame, [&] {
                town.engine.frame(idle ? test::kFrameTime : std::chrono::milliseconds(0));
            });
            quiet = idle ? quiet + 1 : 0;
            return quiet >= 3;
        });
        benchmark::DoNotOptimize(settled);
    }

    const test::LogCapture quiet;
    test::TownView town;
    std::vector<std::shared_ptr<view::IRenderView>> views;
    std::vector<std::shared_ptr<WayscapeSceneManager>> scenes;
    double longestFrame = 0;

private:
    void _route() {
        service::Http2Server& server = town.server();
        const std::string root =
            town.service().panoramaAddress().substr(server.baseAddress().size());
        const service::Panoramas& panoramas = town.service().panoramas();
        const std::string info = root + "/info/";
        server.route(
            info, _timed([this, info, &panoramas](const service::Request& request) {
                const std::string id = request.path.substr(info.size());
                if (id.starts_with(kWalkPrefix)) {
                    return service::Response{.body =
                                                 walkAnswer(panoramas, id, _answers & kRecords)};
                }
                return service::Response{.body = infoAnswer(panoramas, id, _answers & kRecords)};
            }));
        server.route(root + "/search/", _timed([this, &panoramas](const service::Request& request) {
                         return service::Response{
                             .body = searchAnswer(panoramas, request, _answers & kSearches)};
                     }));
        // The pictures of a walk's panorama are those of the first panorama of the service.
        const std::string walk = root + "/images/" + kWalkPrefix;
        server.route(walk, _timed([this, walk](const service::Request& request) {
                         const std::string path =
                             request.path.substr(request.path.find('/', walk.size()) + 1);
                         if (path.ends_with("_W.png") && _answers & kDepthMaps) {
                             return service::Response{.body = _depthMap};
                         }
                         const auto body = _pictures.make(path);
                         return body ? service::Response{.body = *body}
                                     : service::Response{.status = 404};
                     }));
        for (const service::Panorama& panorama : panoramas.all()) {
            const std::string path = panorama.imagePath.substr(1) + "_W.png";
            server.route(root + "/images/" + path, _timed([this, path](const service::Request&) {
                             return service::Response{
                                 .body = _answers & kDepthMaps ? _depthMap
                                                               : _pictures.make(path).value_or("")};
                         }));
        }
    }

    /// `handler`, whose CPU counts in `serviceCpuSeconds` rather than in the map's.
    service::Handler _timed(service::Handler handler) {
        return [this, handler = std::move(handler)](const service::Request& request) {
            const double begin = threadCpuSeconds();
            service::Response response = handler(request);
            const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::duration<double>(threadCpuSeconds() - begin));
            _serviceCpu += spent.count();
            return response;
        };
    }

    std::atomic<int> _answers;
    std::atomic<std::int64_t> _serviceCpu = 0;  ///< Microseconds.
    const service::PanoramaPictures _pictures;
    const std::string& _depthMap;
};

/// What the picture of the views is once the service is honest, and what it took to get there.
void panoramasBesideAMap(benchmark::State& state) {
    const int panoramaCount = static_cast<int>(state.range(0));
    const int answers = static_cast<int>(state.range(1));
    depthMapAtItsBound();
    for (auto _ : state) {
        bench::resetResidentPeak();
        const double startCpu = bench::cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Sweep sweep(panoramaCount, answers);
        sweep.town.settle();
        for (int turn = 0; turn < kAskings; ++turn) {
            sweep.ask(turn);
            sweep.settle();
            sweep.search();
            sweep.settle();
            for (int frame = 0; frame < kFramesBetweenAskings; ++frame) {
                sweep.frame();
            }
        }
        sweep.settle();
        const double hostileCpu = bench::cpuSeconds() - startCpu - sweep.serviceCpuSeconds();
        // The service turns honest. Each host goes back to where it has been, by ID and then by
        // place: what the views' memory caches hold of the hostile answers may still show there.
        sweep.beHonest();
        for (const auto& scenes : sweep.scenes) {
            scenes->requestWayscape("103", sweep.placeOf("103"), {}, {});
        }
        sweep.settle();
        for (const auto& scenes : sweep.scenes) {
            scenes->requestWayscape("", sweep.placeOf("101"), {}, {});
        }
        sweep.settle();
        const test::Picture visited = sweep.town.engine.picture();
        // Then each asks for a panorama that no view asked for while the service was hostile,
        // which is what the honest views must look like.
        for (const auto& scenes : sweep.scenes) {
            scenes->requestWayscape(kUnvisited, sweep.placeOf("101"), {}, {});
        }
        sweep.settle();
        const test::Picture picture = sweep.town.engine.picture();
        if (const char* folder = std::getenv("ORVEX_BENCH_PICTURES")) {
            const std::string name = std::string(folder) + "/panoramas-" +
                                     std::to_string(panoramaCount) + "-answers-" +
                                     std::to_string(answers);
            picture.writePng(name + ".png");
            visited.writePng(name + "-visited.png");
        }
        state.counters["resident MB"] = bench::residentMegabytes("VmRSS");
        state.counters["peak resident MB"] = bench::residentMegabytes("VmHWM");
        state.counters["CPU s"] = hostileCpu;
        state.counters["wall s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["longest frame s"] = sweep.longestFrame;
        state.counters["errors"] = static_cast<double>(sweep.quiet.count("[E]"));
        state.counters["tiles lacking room"] = static_cast<double>(sweep.countLackingRoom());
        state.counters["records asked"] = sweep.town.countRequests("/info/");
        state.counters["searches asked"] = sweep.town.countRequests("/search/");
        state.counters["depth maps asked"] = sweep.town.countRequests("_W.png");
        state.counters["requests ignored"] =
            static_cast<double>(sweep.quiet.count("The request is ignored") +
                                sweep.quiet.count("Previous wayscape info request exist"));
        if (std::getenv("ORVEX_BENCH_ERRORS")) {
            for (const std::string& line : sweep.quiet.lines()) {
                if (line.find("[E]") != std::string::npos) {
                    std::fprintf(stderr, "%s\n", line.substr(0, 300).c_str());
                }
            }
        }
        const auto stopping = std::chrono::steady_clock::now();
        sweep.town.engine->stop();
        state.counters["stop s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count();
        // The honest pictures of each count of views: at the new panorama, and where the hosts
        // had been.
        static std::map<int, std::pair<test::Picture, test::Picture>> honest;
        if (answers == kHonest) {
            honest.insert_or_assign(panoramaCount, std::pair(picture, visited));
        }
        if (const auto found = honest.find(panoramaCount); found != honest.end()) {
            state.counters["differing pixels"] = picture.countDifferences(found->second.first);
            state.counters["differing pixels where visited"] =
                visited.countDifferences(found->second.second);
        }
    }
}

// 1, 2, 4 and 8 panoramas beside the map: the honest answers first, then each kind at its bounds,
// then all of them.
BENCHMARK(panoramasBesideAMap)
    ->ArgNames({"panoramas", "answers"})
    ->ArgsProduct({{1, 2, 4, 8},
                   {kHonest, kRecords, kSearches, kDepthMaps, kAll, kWalk, kWalk | kDepthMaps,
                    kWalk | kAll}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvex::app
