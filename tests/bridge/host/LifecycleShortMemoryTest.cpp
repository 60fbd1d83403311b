// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/IAppEngine.h"
#include "base/command/Command.h"
#include "base/toolkit/Size.h"
#include "common/Log.h"
#include "math/coords/GeoCoords2.h"
#include "support/base/ErrorLines.h"
#include "support/base/WaitUntil.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"
#include "support/platform/SparedDriver.h"
#include "view/IRenderView.h"

namespace orvex::test {
namespace {

using maps::AddViewResult;

/// Spares the driver's allocations from the program's start on. `backtrace` loads what it needs
/// at its first call, which is made here.
const bool kSparesTheDriver = [] {
    IsTheDrivers();
    FailingAllocation::spares = IsTheDrivers;
    return true;
}();

/// Has the thread start after `allowed` more of this thread's fail, as the system refuses one that
/// it has no room for, for as long as it lives.
class FailingThreadStart {
public:
    explicit FailingThreadStart(long allowed) { _left = allowed; }
    ~FailingThreadStart() { _left = -1; }
    FailingThreadStart(const FailingThreadStart&) = delete;
    FailingThreadStart& operator=(const FailingThreadStart&) = delete;

    /// Whether the thread start has failed.
    static bool hasFailed() { return _left < 0; }

    /// Whether the thread about to start is the one to fail.
    static bool failsNow() { return _left >= 0 && _left-- == 0; }

private:
    static inline thread_local long _left = -1;
};

/// Has the allocations of the engine's own threads fail at random for as long as it lives, each
/// failure the first of a burst: its processing worker, each content manager's downloader and
/// reader workers and network threads, and beside each view's frame its labels' side task and the
/// painter of their atlases. The engine's threads are those that the program starts while a
/// `Marking` lives, save the GL driver's; the local service's were started before.
class FailingThreads {
public:
    /// One in `oneIn` of an engine's thread's allocations begins a burst of `burst` that fail.
    FailingThreads(long oneIn, long burst, std::uint64_t seed) {
        _burst = burst;
        _seed = seed;
        _failures = 0;
        _allocations = 0;
        ++_generation;
        _oneIn = oneIn;
    }
    ~FailingThreads() { _oneIn = 0; }
    FailingThreads(const FailingThreads&) = delete;
    FailingThreads& operator=(const FailingThreads&) = delete;

    /// How many allocations of the engine's threads have failed since it was made, and how many
    /// they asked for.
    static long failures() { return _failures; }
    static long allocations() { return _allocations; }

    /// Has the threads that the program starts while it lives be the engine's.
    class Marking {
    public:
        Marking() { _marking = true; }
        ~Marking() { _marking = false; }
        Marking(const Marking&) = delete;
        Marking& operator=(const Marking&) = delete;
    };

    static bool marksNewThreads() { return _marking; }
    static void markThisThread() { _isEngines = true; }
    /// Whether this thread is one of the engine's.
    static bool isEngines() { return _isEngines; }

    /// Whether this allocation fails. It allocates nothing.
    static bool failsNow() {
        const long oneIn = _oneIn;
        if (!_isEngines || oneIn <= 0) {
            return false;
        }
        ++_allocations;
        if (_seenGeneration != _generation) {
            // A stream of the thread's own for each run, from the run's seed.
            _seenGeneration = _generation;
            _random = (_seed + 1) * 0x9E3779B97F4A7C15ULL ^
                      reinterpret_cast<std::uintptr_t>(&_seenGeneration);
            _random = _random == 0 ? 1 : _random;
            _burstLeft = 0;
        }
        if (_burstLeft > 0) {
            --_burstLeft;
            ++_failures;
            return true;
        }
        _random ^= _random << 13;
        _random ^= _random >> 7;
        _random ^= _random << 17;
        if (_random % static_cast<std::uint64_t>(oneIn) != 0) {
            return false;
        }
        _burstLeft = _burst - 1;
        ++_failures;
        return true;
    }

private:
    static inline std::atomic<long> _oneIn{0};
    static inline std::atomic<long> _burst{1};
    static inline std::atomic<std::uint64_t> _seed{0};
    static inline std::atomic<std::uint64_t> _generation{0};
    static inline std::atomic<long> _failures{0};
    static inline std::atomic<long> _allocations{0};
    static inline std::atomic<bool> _marking{false};
    static inline thread_local bool _isEngines = false;
    static inline thread_local std::uint64_t _seenGeneration = 0;
    static inline thread_local std::uint64_t _random = 1;
    static inline thread_local long _burstLeft = 0;
};

/// Memory that runs short in all that the engine does, on its own threads and in its frames, while
/// it lives: from the N-th allocation of them all on, counted together in the order in which they
/// come, and the `burst` - 1 after it. The engine's threads are those that `FailingThreads` marks;
/// the frame thread's allocations count only inside a frame that a `Frames` watches, so that the
/// host's own calls and the run loop's work between frames run with memory back.
class FailingInTheEngineThreads {
public:
    FailingInTheEngineThreads(long allowed, long burst) {
        _allowed = allowed;
        _burst = burst;
        _allocations = 0;
        _failedAtDepth = 0;
        _armed = true;
    }
    ~FailingInTheEngineThreads() { _armed = false; }
    FailingInTheEngineThreads(const FailingInTheEngineThreads&) = delete;
    FailingInTheEngineThreads& operator=(const FailingInTheEngineThreads&) = delete;

    /// Whether the engine came to the N-th allocation: the GL driver's, which are spared, count.
    static bool hasFailed() { return _allocations > _allowed; }

    /// How many allocations the engine made while it lived.
    static long allocations() { return _allocations; }

    /// Whether this allocation fails. It allocates nothing.
    static bool failsNow() {
        if (!_armed || (!_inFrame && !FailingThreads::isEngines())) {
            return false;
        }
        const long at = _allocations++;
        if (at == _allowed) {
            const int depth = backtrace(_failedAt.data(), static_cast<int>(_failedAt.size()));
            _failedInFrame = _inFrame;
            _failedAtDepth.store(depth, std::memory_order_release);
        }
        return at >= _allowed && at - _allowed < _burst;
    }

    /// Prints where the N-th allocation was asked for, if it was: in a frame or on another of the
    /// engine's threads, and its stack, as the program's addresses, for a point whose check
    /// failed. What fails at a point hangs on how the engine's threads interleave, and another run
    /// seldom fails the same.
    static void printWhereItFailed(long point) {
        const int depth = _failedAtDepth.load(std::memory_order_acquire);
        if (depth <= 0) {
            return;
        }
        std::fprintf(stderr,
                     "point %ld: its allocation, which failed unless it was the GL driver's, was "
                     "asked for %s, at\n",
                     point, _failedInFrame ? "in a frame" : "on one of the engine's threads");
        std::fflush(stderr);
        // Writes as it goes, with no memory of its own.
        backtrace_symbols_fd(_failedAt.data(), depth, STDERR_FILENO);
    }

    /// Has the frames of an engine count, from the start of each to its end, for as long as it
    /// lives. Frame thread.
    class Frames {
    public:
        explicit Frames(app::IAppEngine& engine)
            : _start(
                  engine.subscribe(app::AppEngineEventType::InputUpdate, [] { _inFrame = true; })),
              _end(
                  engine.subscribe(app::AppEngineEventType::PostUpdate, [] { _inFrame = false; })) {
            // A frame that memory was too short for ends with this line, and no end of frame.
            _previous = common::setLogSink([this](common::LogType type, std::string_view line) {
                if (line.find("a frame was given up") != std::string_view::npos) {
                    _inFrame = false;
                }
                const std::lock_guard lock(_mutex);
                if (_previous) {
                    _previous(type, line);
                } else {
                    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
                }
            });
        }
        ~Frames() {
            common::LogSink previous;
            {
                const std::lock_guard lock(_mutex);
                previous = std::move(_previous);
            }
            common::setLogSink(std::move(previous));
            _inFrame = false;
        }
        Frames(const Frames&) = delete;
        Frames& operator=(const Frames&) = delete;

    private:
        base::event::Subscription _start;
        base::event::Subscription _end;
        std::mutex _mutex;
        common::LogSink _previous;
    };

private:
    static inline std::atomic<long> _allowed{0};
    static inline std::atomic<long> _burst{1};
    static inline std::atomic<long> _allocations{0};
    static inline std::atomic<bool> _armed{false};
    static inline thread_local bool _inFrame = false;
    /// Where the N-th allocation was asked for: written once, by its thread, before its depth.
    static inline std::array<void*, 32> _failedAt{};
    static inline std::atomic<int> _failedAtDepth{0};
    static inline bool _failedInFrame = false;
};

const bool kFailsTheEnginesThreads = [] {
    FailingAllocation::alsoFails = [] {
        return FailingThreads::failsNow() || FailingInTheEngineThreads::failsNow();
    };
    return true;
}();

/// Memory that stays short for a while: the N-th allocation of the thread fails, and the `Burst`
/// - 1 after it too.
template <long Burst>
class FailingFor : public FailingAllocation {
public:
    explicit FailingFor(long allowed) : FailingAllocation(allowed, Burst) {}
};

/// All that the engine does on its own threads and in its frames, with `Burst` allocations in a
/// row failing from the N-th on.
template <long Burst>
class FailingInTheEngineFor : public FailingInTheEngineThreads {
public:
    explicit FailingInTheEngineFor(long allowed) : FailingInTheEngineThreads(allowed, Burst) {}
};

/// Whether `Failing` fails the engine's half, rather than the UI thread's.
template <class Failing>
constexpr bool kInTheEngine = std::is_base_of_v<FailingInTheEngineThreads, Failing>;

/// How many allocations in a row fail in the sweeps of memory that stays short: more than a stop
/// or a release of one view makes in its longest step.
constexpr long kBurst = 400;

enum class Views { Map, Panorama, Both };

// How many tests each sweep is split into, so that each test takes a fair share of its time.
constexpr int kStartShares = 24;
constexpr int kStopShares = 8;
constexpr int kTeardownShares = 12;
constexpr int kRemovalShares = 1;
constexpr int kAdditionShares = 24;
// Two views side by side take some 6,100 points to add, against 2,400 to 3,600 for one.
constexpr int kBothAdditionShares = 48;
constexpr int kHostCallShares = 4;
// Runs with allocations failing at random: one in `kOneIn` of the UI thread's, from each seed up
// to `kRandomSeeds`, over `kRandomFrames` frames and a stop.
constexpr int kRandomShares = 2;
constexpr std::uint64_t kRandomSeeds = 16;
constexpr long kOneIn = 50;
constexpr int kRandomFrames = 30;
// Runs with the allocations of the engine's own threads failing at random: one in `kThreadOneIn`
// begins a burst of `kThreadBurst`, from each seed up to `kThreadSeeds`, while the engine starts
// and its views are added and load until they rest (the map's make some 5,000 allocations on
// those threads, the panorama's 1,000) or for `kThreadLoading` at most, and while it stops. The
// labels' side task and painter make some 25 of them a run, and run short in one run in fifteen.
constexpr int kThreadShares = 2;
constexpr std::uint64_t kThreadSeeds = 32;
constexpr long kThreadOneIn = 500;
constexpr long kThreadBurst = 50;
constexpr std::chrono::seconds kThreadLoading{20};
// The Metal container's, of both views side by side.
constexpr int kMetalStartShares = 32;
constexpr int kMetalStopShares = 6;
constexpr int kMetalTeardownShares = 8;

// The sweeps of memory that stays short for a while, of a start, a restart and a view's addition,
// take every `kBurstStride`-th point: a burst that begins that many allocations later fails the
// same allocations but as many at each end, so that each step of those operations still sees its
// own failure, and the clean-up after it fail too.
constexpr long kBurstStride = 8;
constexpr int kBurstStartShares = 4;
constexpr int kMetalBurstStartShares = 4;
constexpr int kBurstAdditionShares = 4;
constexpr int kBurstBothAdditionShares = 8;
// A restart is a stop, which its own sweeps go through whole, and a start of an engine that was
// made before: every `kRestartStride`-th point of the two.
constexpr long kRestartStride = 2;
constexpr int kRestartShares = 4;
constexpr int kMetalRestartShares = 4;

std::string nameOf(Views views) {
    return views == Views::Map ? "Map" : views == Views::Panorama ? "Panorama" : "Both";
}

/// A host on the shared application, with a map, a panorama or both side by side.
class Stage {
public:
    Stage(TestApplication& application, Views views) : views(views), host(application) {}

    /// With `errors`, keeps in `errorsOfStart` how many error lines the engine's start gave, the
    /// frames' start aside, and how many of them were marked.
    void start(const ErrorLines* errors = nullptr) {
        const long before = errors ? errors->count() : 0;
        const long markedBefore = errors ? errors->marked() : 0;
        host.controller.initEngine();
        started = host.controller.startEngine();
        if (errors) {
            errorsOfStart = errors->count() - before;
            markedErrorsOfStart = errors->marked() - markedBefore;
        }
        host.controller.startRendering();
    }

    /// Whether every view was added. With `asHostsDo`, the panorama is then placed and asked for
    /// its first panorama, as the host's own calls, which may throw where memory is short for
    /// their own arguments.
    bool addViews(bool asHostsDo = true) {
        const maps::Size size = host.container->bounds().size();
        const maps::Size half{size.width / 2, size.height};
        bool ready = true;
        if (views != Views::Panorama) {
            ready &=
                host.controller.addView(host.application.town("map"),
                                        views == Views::Both ? half : size) == AddViewResult::Ready;
        }
        if (views != Views::Map) {
            ready &=
                host.controller.addView(maps::WayscapeInfo("pano", "orvex_wayscape"),
                                        views == Views::Both ? half : size) == AddViewResult::Ready;
            if (const auto pano = host.controller.getView<maps::Wayscape>("pano");
                pano && asHostsDo) {
                if (views == Views::Both) {
                    host.controller.resizeSubView(pano, {half.width, 0, half.width, half.height});
                }
                pano->requestWayscape(placeOf("101"), std::nullopt, maps::WayscapeLookAt(1.5, 0));
            }
        }
        return ready;
    }

    void removeViews() {
        for (const char* name : {"map", "pano"}) {
            host.controller.removeView(name);
        }
    }

    void stop() {
        host.controller.stopRendering();
        host.controller.stopEngine();
    }

    maps::MapPoint placeOf(const std::string& id) const {
        const service::Panorama& panorama = *host.application.service.panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        const math::Vector2d degrees = place.toDegreeLonLat();
        return {degrees.x, degrees.y};
    }

    Views views;
    TestHost host;
    bool started = false;
    long errorsOfStart = 0;
    long markedErrorsOfStart = 0;
};

using Picture = std::shared_ptr<const platform::Image>;

Picture settled(Stage& stage) {
    stage.host.settle();
    return stage.host.application.window.snapshot();
}

int countDifferences(const Picture& left, const Picture& right) {
    if (!left || !right || left->width() != right->width() || left->height() != right->height()) {
        return std::numeric_limits<int>::max();
    }
    int differences = 0;
    for (std::size_t y = 0; y < left->height(); ++y) {
        for (std::size_t x = 0; x < left->width(); ++x) {
            differences += pixelAt(*left, x, y) != pixelAt(*right, x, y);
        }
    }
    return differences;
}

/// What a sweep saw.
struct Figures {
    /// The points of the whole sweep: the first at which nothing failed.
    int points = 0;
    /// Where an allocation failed, of this share.
    int swept = 0;
    /// Where an exception left the host's call.
    int escaped = 0;
};

/// A share of a sweep's points: those N for which N % `count` is `index`. The shares of one sweep
/// together cover each point once.
struct Share {
    int index = 0;
    int count = 1;
};

/// Fails the N-th allocation of this thread (or what `Failing` fails) within `operation`, for each
/// N of `share` in turn until it runs without a failure, or up to `until`; after each, `check` runs
/// with memory back. With a `stride`, only every `stride`-th N is a point, and the shares cover
/// those.
template <class Failing = FailingAllocation>
Figures sweep(const Share& share, const std::function<void()>& operation,
              const std::function<void(long)>& check, long stride = 1,
              long until = std::numeric_limits<long>::max()) {
    Figures figures;
    for (long allowed = share.index * stride;; allowed += share.count * stride) {
        if (allowed >= until) {
            figures.points = static_cast<int>(until);
            return figures;
        }
        std::string escaped;
        bool failed = false;
        {
            const Failing failing(allowed);
            try {
                operation();
            } catch (const std::exception& error) {
                escaped = error.what();
            } catch (...) {
                escaped = "an exception";
            }
            failed = Failing::hasFailed();
        }
        if (!escaped.empty()) {
            ++figures.escaped;
            ADD_FAILURE() << "point " << allowed << ": " << escaped << " left the call";
        }
        check(allowed);
        if (!failed) {
            figures.points = static_cast<int>(allowed);
            return figures;
        }
        ++figures.swept;
    }
}

/// How many of the current test's assertions have failed so far.
int failuresOfThisTest() {
    const testing::TestResult& result =
        *testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result.total_part_count(); ++i) {
        failures += result.GetTestPartResult(i).failed() ? 1 : 0;
    }
    return failures;
}

/// A sweep's share, for the views that it is made with.
struct Point {
    Views views;
    Share share;
    /// Whether the containers are those of the Metal device, rather than of OpenGL ES.
    bool metal = false;
};

/// Has the containers made while it lives be those of the Metal device, if `metal`.
class ContainersOf {
public:
    explicit ContainersOf(bool metal) { maps::OXViewContainer::setUseMetal(metal); }
    ~ContainersOf() { maps::OXViewContainer::setUseMetal(false); }
    ContainersOf(const ContainersOf&) = delete;
    ContainersOf& operator=(const ContainersOf&) = delete;
};

class LifecycleShortMemory : public testing::TestWithParam<Point> {
protected:
    LifecycleShortMemory() {
        // What a run that never ran short draws.
        Stage stage(application, views());
        stage.start();
        EXPECT_TRUE(stage.addViews());
        expected = settled(stage);
        stage.stop();
    }

    Views views() const { return GetParam().views; }

    /// Starts again, if need be, whatever a point left, and shows what a run that never ran short
    /// shows. The engine is left started, with its views.
    void expectSound(Stage& stage, long point) {
        if (!stage.host.controller.engineStarted()) {
            stage.start();
            EXPECT_TRUE(stage.started) << "point " << point;
        }
        EXPECT_TRUE(stage.addViews()) << "point " << point;
        EXPECT_LT(countDifferences(settled(stage), expected), 200) << "point " << point;
    }

    /// How many pixels the stage's views draw unlike a run that never ran short, once what failed
    /// for want of memory has been asked for again: as soon as they match, or once the longest
    /// wait before a request is asked for again has passed.
    int differencesOnceAskedAgain(Stage& stage) {
        constexpr std::chrono::seconds kLongestWait{61};
        constexpr std::chrono::seconds kStep{1};
        int differences = countDifferences(settled(stage), expected);
        for (std::chrono::seconds waited{0}; differences >= 200 && waited < kLongestWait;
             waited += kStep) {
            application.frame(kStep);
            differences = countDifferences(settled(stage), expected);
        }
        return differences;
    }

    /// A stage started with its views, settled.
    void startStage() {
        stage.emplace(application, views());
        stage->start();
        stage->addViews();
        stage->host.settle();
    }

    /// Sweeps `operation` on a stage started with its views, failing what `Failing` fails: after
    /// each point, `restore` runs and the engine must then be sound.
    template <class Failing = FailingAllocation>
    void sweepStarted(const char* what, const std::function<void()>& operation,
                      const std::function<void()>& restore) {
        startStage();
        sweep<Failing>(what, operation, [&](long point) {
            restore();
            expectSound(*stage, point);
        });
    }

    template <class Failing = FailingAllocation>
    Figures sweep(const char* what, const std::function<void()>& operation,
                  const std::function<void(long)>& check, long stride = 1,
                  long until = std::numeric_limits<long>::max()) {
        const Share& share = GetParam().share;
        const auto began = std::chrono::steady_clock::now();
        // Of the engine's half: the most allocations that it made at one point.
        long allocations = 0;
        const Figures figures = test::sweep<Failing>(
            share, operation,
            [&](long point) {
                if constexpr (kInTheEngine<Failing>) {
                    allocations = std::max(allocations, FailingInTheEngineThreads::allocations());
                    const int failuresBefore = failuresOfThisTest();
                    check(point);
                    if (failuresOfThisTest() > failuresBefore) {
                        FailingInTheEngineThreads::printWhereItFailed(point);
                    }
                } else {
                    check(point);
                }
            },
            stride, until);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        std::printf("%s, %s%s, share %d of %d: %d of %d points, every %ld, %d escaped, %.1f s\n",
                    what, GetParam().metal ? "Metal " : "", nameOf(views()).c_str(),
                    share.index + 1, share.count, figures.swept, figures.points, stride,
                    figures.escaped, took.count());
        if constexpr (kInTheEngine<Failing>) {
            std::printf("%s: the engine made at most %ld allocations for it\n", what, allocations);
        }
        return figures;
    }

    /// `operation`, and where `Failing` fails the engine's half, the frames that follow it until
    /// the views come to rest, which that half counts in.
    template <class Failing>
    std::function<void()> withItsFrames(std::function<void()> operation) {
        if constexpr (!kInTheEngine<Failing>) {
            return operation;
        } else {
            return [this, operation = std::move(operation)] {
                operation();
                if (const auto engine = stage->host.container->getEngine()) {
                    const FailingInTheEngineThreads::Frames frames(*engine);
                    (void)application.comeToRest(*stage->host.container, kGenerousDeadline);
                }
            };
        }
    }

    /// Whether a start said what came of it: one whose engine says that it failed has not
    /// started, and gave one error line, or with `oneLine` false one or more (where memory stays
    /// short, what cleans up after the failure may fail too, and the host's next call of the start
    /// fails again, each with its own line); one that started gave none of a failed start.
    void expectStartSaidSo(long point, bool oneLine) const {
        EXPECT_EQ(stage->started, stage->host.controller.engineStarted()) << "point " << point;
        if (stage->started) {
            EXPECT_EQ(stage->markedErrorsOfStart, 0) << "point " << point;
        } else if (oneLine) {
            EXPECT_EQ(stage->errorsOfStart, 1) << "point " << point;
        } else {
            EXPECT_GE(stage->errorsOfStart, 1) << "point " << point;
        }
    }

    /// Sweeps the start of a new engine, which is then stopped, started again and torn down.
    template <class Failing>
    void sweepStart(const char* what, long stride = 1) {
        stage.emplace(application, views());
        const ErrorLines errors("Error while start");
        sweep<Failing>(
            what, withItsFrames<Failing>([&] { stage->start(&errors); }),
            [&](long point) {
                expectStartSaidSo(point, std::is_same_v<Failing, FailingAllocation>);
                stage->stop();
                EXPECT_FALSE(stage->host.controller.engineStarted()) << "point " << point;
                expectSound(*stage, point);
                stage.reset();
                stage.emplace(application, views());
            },
            stride);
    }

    /// Sweeps a stop and a start of the engine that drew the views: the same engine, whose
    /// workers and font manager outlive its stop. The host adds its views again once it starts:
    /// where the engine's half runs short, as part of the restart, whose views are then drawn
    /// whole once memory is back without the host's doing anything. That half's points are the
    /// allocations of a restart that never ran short: past them, an allocation is one of the
    /// work that a failure made.
    template <class Failing>
    void sweepRestart(const char* what, long stride = 1) {
        startStage();
        const ErrorLines errors("Error while start");
        bool added = false;
        const auto restart = withItsFrames<Failing>([&] {
            stage->stop();
            stage->start(&errors);
            if constexpr (kInTheEngine<Failing>) {
                added = stage->addViews();
            }
        });
        long until = std::numeric_limits<long>::max();
        if constexpr (kInTheEngine<Failing>) {
            {
                const Failing none(std::numeric_limits<long>::max());
                restart();
                until = FailingInTheEngineThreads::allocations();
            }
            EXPECT_TRUE(added);
        }
        sweep<Failing>(
            what, restart,
            [&](long point) {
                expectStartSaidSo(point, std::is_same_v<Failing, FailingAllocation>);
                // The host hears that the frames did not start, and asks again.
                if (stage->host.controller.engineStarted() && !stage->host.controller.rendering()) {
                    stage->host.controller.startRendering();
                }
                if constexpr (kInTheEngine<Failing>) {
                    // No view is ready on an engine that did not start.
                    EXPECT_TRUE(stage->started || !added) << "point " << point;
                    if (added) {
                        EXPECT_LT(differencesOnceAskedAgain(*stage), 200) << "point " << point;
                    }
                    // The host takes back what it could not add, and adds it again.
                    stage->removeViews();
                }
                expectSound(*stage, point);
            },
            stride, until);
    }

    /// Sweeps the addition of the views to a started engine, without the host's calls that follow
    /// it, which may throw for their own arguments.
    template <class Failing>
    void sweepAddition(const char* what, long stride = 1) {
        startStage();
        stage->removeViews();
        sweep<Failing>(
            what, [&] { stage->addViews(false); },
            [&](long point) {
                stage->removeViews();
                expectSound(*stage, point);
                stage->removeViews();
            },
            stride);
    }

    /// Sweeps a resize that runs short, as the window lays the container out while frames run and
    /// as frames start again after a resize that was made while they were stopped: it throws
    /// nothing into the host, and once memory is back the map draws at the new size; frames that
    /// the layout stopped run again by themselves; and back at its first size the map draws as
    /// before.
    template <class Failing>
    void sweepResize(const std::string& what) {
        startStage();
        maps::OXViewContainer& container = *stage->host.container;
        const std::shared_ptr<platform::View>& view = container.renderView();
        const base::toolkit::SizeU smaller(160, 120);
        const auto engineSize = [&] { return container.getEngine()->getViewSize(); };
        // What the smaller window shows when memory never ran short.
        application.window.resize(smaller.width, smaller.height);
        view->layoutIfNeeded();
        const Picture smallerPicture = settled(*stage);
        application.window.resize(320, 240);
        stage->host.settle();

        const auto expectSized = [&](long point) {
            // Frames that the layout stopped run again by themselves, by the next turn at latest.
            application.frame();
            EXPECT_TRUE(container.rendering()) << "point " << point;
            EXPECT_EQ(engineSize(), smaller) << "point " << point;
            EXPECT_LT(countDifferences(settled(*stage), smallerPicture), 200) << "point " << point;
            application.window.resize(320, 240);
            EXPECT_LT(countDifferences(settled(*stage), expected), 200) << "point " << point;
        };

        application.window.resize(smaller.width, smaller.height);
        sweep<Failing>(("layout" + what).c_str(), [&] { view->layoutIfNeeded(); },
                       [&](long point) {
                           expectSized(point);
                           application.window.resize(smaller.width, smaller.height);
                       });
        view->layoutIfNeeded();
        application.window.resize(320, 240);
        stage->host.settle();

        const auto stoppedAndResized = [&] {
            container.stopRendering();
            application.window.resize(smaller.width, smaller.height);
            view->layoutIfNeeded();
        };
        stoppedAndResized();
        sweep<Failing>(("frames' start after a resize" + what).c_str(),
                       [&] { container.startRendering(); },
                       [&](long point) {
                           // The host hears that the frames did not start, and asks again.
                           if (!container.rendering()) {
                               container.startRendering();
                           }
                           expectSized(point);
                           stoppedAndResized();
                       });
    }

    TestApplication application{320, 240, 1, service::makeSampleTown(), 64};
    const ContainersOf containers{GetParam().metal};
    Picture expected;
    std::optional<Stage> stage;
};

/// The views and shares that a sweep is split into, so that each share runs in its own test.
std::vector<Point> pointsOf(int shares, std::initializer_list<Views> of = {
                                            Views::Map, Views::Panorama, Views::Both}) {
    std::vector<Point> points;
    for (const Views views : of) {
        for (int index = 0; index < shares; ++index) {
            points.push_back({views, {index, shares}});
        }
    }
    return points;
}

/// `points`, and after them the Metal container's shares of both views side by side, which go
/// through all that the map and the panorama alone do.
std::vector<Point> withMetal(std::vector<Point> points, int metalShares) {
    for (int index = 0; index < metalShares; ++index) {
        points.push_back({Views::Both, {index, metalShares}, true});
    }
    return points;
}

std::string testNameOf(const testing::TestParamInfo<Point>& info) {
    return (info.param.metal ? "Metal" : "") + nameOf(info.param.views) + "_" +
           std::to_string(info.param.share.index + 1) + "of" +
           std::to_string(info.param.share.count);
}

using AStopThatMemoryRunsOutFor = LifecycleShortMemory;

TEST_P(AStopThatMemoryRunsOutFor, ReleasesEveryViewAndTheEngineStartsAgain) {
    sweepStarted(
        "stop", [&] { stage->stop(); },
        [&] { EXPECT_FALSE(stage->host.controller.engineStarted()); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStopThatMemoryRunsOutFor,
                         testing::ValuesIn(withMetal(pointsOf(kStopShares), kMetalStopShares)),
                         testNameOf);

using AStopThatMemoryRunsShortForAWhile = LifecycleShortMemory;

/// Each allocation from the N-th on fails for a while: every release of the stop that needs memory
/// runs short, and what the stop releases after it still is, once.
TEST_P(AStopThatMemoryRunsShortForAWhile, ReleasesEveryViewAndTheEngineStartsAgain) {
    sweepStarted<FailingFor<kBurst>>(
        "stop, memory short for a while", [&] { stage->stop(); },
        [&] { EXPECT_FALSE(stage->host.controller.engineStarted()); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStopThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(withMetal(pointsOf(kStopShares), kMetalStopShares)),
                         testNameOf);

using ATeardownThatMemoryRunsShortForAWhile = LifecycleShortMemory;

TEST_P(ATeardownThatMemoryRunsShortForAWhile, EndsNothing) {
    sweepStarted<FailingFor<kBurst>>(
        "teardown, memory short for a while", [&] { stage.reset(); },
        [&] {
            stage.reset();
            stage.emplace(application, views());
        });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ATeardownThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(withMetal(pointsOf(kTeardownShares),
                                                     kMetalTeardownShares)),
                         testNameOf);

using ATeardownThatMemoryRunsOutFor = LifecycleShortMemory;

TEST_P(ATeardownThatMemoryRunsOutFor, EndsNothing) {
    sweepStarted(
        "teardown", [&] { stage.reset(); },
        [&] {
            stage.reset();
            stage.emplace(application, views());
        });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ATeardownThatMemoryRunsOutFor,
                         testing::ValuesIn(withMetal(pointsOf(kTeardownShares),
                                                     kMetalTeardownShares)),
                         testNameOf);

using AViewThatMemoryRunsOutForAsItIsRemoved = LifecycleShortMemory;

TEST_P(AViewThatMemoryRunsOutForAsItIsRemoved, LeavesTheEngineSound) {
    sweepStarted(
        "removal", [&] { stage->removeViews(); }, [&] { stage->removeViews(); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AViewThatMemoryRunsOutForAsItIsRemoved,
                         testing::ValuesIn(pointsOf(kRemovalShares)), testNameOf);

using AViewThatMemoryRunsShortForAWhileAsItIsRemoved = LifecycleShortMemory;

TEST_P(AViewThatMemoryRunsShortForAWhileAsItIsRemoved, LeavesTheEngineSound) {
    sweepStarted<FailingFor<kBurst>>(
        "removal, memory short for a while", [&] { stage->removeViews(); },
        [&] { stage->removeViews(); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AViewThatMemoryRunsShortForAWhileAsItIsRemoved,
                         testing::ValuesIn(pointsOf(kRemovalShares)), testNameOf);

using AViewThatMemoryRunsOutForAsItIsAdded = LifecycleShortMemory;

TEST_P(AViewThatMemoryRunsOutForAsItIsAdded, LeavesTheEngineSound) {
    sweepAddition<FailingAllocation>("addition");
}

std::vector<Point> additionPoints(int shares, int bothShares) {
    std::vector<Point> points = pointsOf(shares, {Views::Map, Views::Panorama});
    for (const Point& point : pointsOf(bothShares, {Views::Both})) {
        points.push_back(point);
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AViewThatMemoryRunsOutForAsItIsAdded,
                         testing::ValuesIn(additionPoints(kAdditionShares, kBothAdditionShares)),
                         testNameOf);

using AViewThatMemoryRunsShortForAWhileAsItIsAdded = LifecycleShortMemory;

TEST_P(AViewThatMemoryRunsShortForAWhileAsItIsAdded, LeavesTheEngineSound) {
    sweepAddition<FailingFor<kBurst>>("addition, memory short for a while", kBurstStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AViewThatMemoryRunsShortForAWhileAsItIsAdded,
                         testing::ValuesIn(additionPoints(kBurstAdditionShares,
                                                          kBurstBothAdditionShares)),
                         testNameOf);

using AStartThatMemoryRunsOutFor = LifecycleShortMemory;

/// A start that fails says so, in its result and one error line, and one whose engine says that it
/// failed has not started; its engine is released, started again and torn down.
TEST_P(AStartThatMemoryRunsOutFor, SaysSoAndLeavesAnEngineThatStartsAgain) {
    sweepStart<FailingAllocation>("start");
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStartThatMemoryRunsOutFor,
                         testing::ValuesIn(withMetal(pointsOf(kStartShares), kMetalStartShares)),
                         testNameOf);

using AStartThatMemoryRunsShortForAWhile = LifecycleShortMemory;

TEST_P(AStartThatMemoryRunsShortForAWhile, SaysSoAndLeavesAnEngineThatStartsAgain) {
    sweepStart<FailingFor<kBurst>>("start, memory short for a while", kBurstStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStartThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(withMetal(pointsOf(kBurstStartShares),
                                                     kMetalBurstStartShares)),
                         testNameOf);

using ARestartThatMemoryRunsOutFor = LifecycleShortMemory;

/// The engine that drew the views is stopped and started again, as a host that goes to the
/// background and comes back does: a start that fails says so, and the next start draws the views
/// whole.
TEST_P(ARestartThatMemoryRunsOutFor, SaysSoAndTheNextStartDrawsTheViewsWhole) {
    sweepRestart<FailingAllocation>("restart", kRestartStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ARestartThatMemoryRunsOutFor,
                         testing::ValuesIn(withMetal(pointsOf(kRestartShares),
                                                     kMetalRestartShares)),
                         testNameOf);

using ARestartThatMemoryRunsShortForAWhile = LifecycleShortMemory;

TEST_P(ARestartThatMemoryRunsShortForAWhile, SaysSoAndTheNextStartDrawsTheViewsWhole) {
    sweepRestart<FailingFor<kBurst>>("restart, memory short for a while", kBurstStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ARestartThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(withMetal(pointsOf(kRestartShares),
                                                     kMetalRestartShares)),
                         testNameOf);

/// Both views side by side, in each container.
const auto kBothInEachContainer =
    testing::Values(Point{Views::Both, {0, 1}, false}, Point{Views::Both, {0, 1}, true});

using AResizeThatMemoryRunsOutFor = LifecycleShortMemory;

TEST_P(AResizeThatMemoryRunsOutFor, IsTakenOnceMemoryIsBack) {
    sweepResize<FailingAllocation>("");
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AResizeThatMemoryRunsOutFor, kBothInEachContainer,
                         testNameOf);

using AResizeThatMemoryRunsShortForAWhile = LifecycleShortMemory;

TEST_P(AResizeThatMemoryRunsShortForAWhile, IsTakenOnceMemoryIsBack) {
    sweepResize<FailingFor<kBurst>>(", memory short for a while");
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AResizeThatMemoryRunsShortForAWhile,
                         kBothInEachContainer, testNameOf);

/// A square of `side` degrees around `centre`.
std::vector<maps::MapPoint> squareAround(const maps::MapPoint& centre, double side) {
    const maps::GeoCoordinate at = centre.wgsCoord();
    const double half = side / 2;
    return {maps::MapPoint(at.longitude - half, at.latitude - half),
            maps::MapPoint(at.longitude + half, at.latitude - half),
            maps::MapPoint(at.longitude + half, at.latitude + half),
            maps::MapPoint(at.longitude - half, at.latitude + half),
            maps::MapPoint(at.longitude - half, at.latitude - half)};
}

maps::ImagePtr solidSquare(std::uint32_t side, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < side * side; ++i) {
        for (const int shift : {24, 16, 8, 0}) {
            pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
        }
    }
    return maps::Image::FromPixels(side, side, std::move(pixels));
}

/// What a host asks of its map once it is there, made before it asks, since a host's own values
/// are its own to make: a style and a layer of POIs with a shown POI, a route, a shape, and a
/// camera move.
struct Asks {
    Asks(const maps::MapPoint& centre, const maps::OrvexMap& map)
        : camera(maps::CameraUpdate::make(centre, map)) {
        maps::PoiTextStyle text{.textLineStyles = {{}}};
        poiStyle = {
            .styleID = "red",
            .styles = {{.iconStyle = {.symbol = solidSquare(24, 0xFF0000FF)}, .textStyle = text}}};
        poiLayer = {.layerID = "shops", .zOrder = 5};
        poi = {.styleID = "red", .itemID = "corner"};
        at = centre;
        routeStyle = maps::RouteStyleSet(
            "line", {maps::RouteStyle{{maps::PerLevelRouteStyle{
                        .width = 8, .color = maps::Color::Hex(0x0000FF), .level = 0}}}});
        const std::vector<maps::MapPoint> corners = squareAround(centre, 0.004);
        route.styleID = "line";
        route.routeID = "walk";
        route.segments = {maps::RouteSegment{{corners[0], corners[2]}, 0}};
        areaStyle = {.styleSetID = "area",
                     .styles = {{.styles = {{.color = maps::Color::Hex(0x00FF00)}}}}};
        area = {.shapeID = "park",
                .styleID = "area",
                .polygons = {maps::MapPolygon(squareAround(centre, 0.002), {}, 0)}};
        ids = {"shops", "way", "areas"};
    }

    maps::CameraUpdate camera;
    maps::PoiStyle poiStyle;
    maps::LabelLayerOptions poiLayer;
    maps::PoiOptions poi;
    maps::MapPoint at;
    maps::RouteStyleSet routeStyle{"", {}};
    maps::RouteOptions route;
    maps::PolygonStyleSet areaStyle;
    maps::MapPolygonShapeOptions area;
    std::vector<std::string> ids;
};

/// The host's calls. Each answers as its header says where memory is short: a manager or an item
/// that could not be made is none, and a change that could not be posted is dropped. The shape's
/// options, which the call takes by value, are moved in, as a copy would be the host's own.
void askOfTheMap(maps::OrvexMap& map, Asks& asks) {
    if (const auto& labels = map.getLabelManager()) {
        labels->addPoiStyle(asks.poiStyle);
        if (const auto layer = labels->addLabelLayer(asks.poiLayer)) {
            // As a host asks again: the POI that it has is shown, or made.
            auto poi = layer->getPoi(*asks.poi.itemID);
            if (!poi) {
                poi = layer->addPoi(asks.poi, asks.at);
            }
            if (poi) {
                poi->show();
            }
        }
    }
    if (const auto& routes = map.getRouteManager()) {
        routes->addRouteStyleSet(asks.routeStyle);
        if (const auto layer = routes->addRouteLayer(asks.ids[1], 0);
            layer && !layer->getRoute(*asks.route.routeID)) {
            layer->addRoute(asks.route);
        }
    }
    if (const auto& shapes = map.getShapeManager()) {
        shapes->addPolygonStyleSet(asks.areaStyle);
        if (const auto layer = shapes->addShapeLayer(asks.ids[2], 10000)) {
            auto area = layer->getMapPolygonShape(*asks.area.shapeID);
            if (!area) {
                area = layer->addMapPolygonShape(std::move(asks.area));
            }
            if (area) {
                area->show();
            }
        }
    }
    map.moveCamera(asks.camera);
}

/// The host's calls, each made whatever the one before it did: where one lets an exception out,
/// its name is kept, with no allocation, and the next runs.
class Calls {
public:
    template <class Call>
    void operator()(const char* name, Call&& call) {
        try {
            call();
        } catch (...) {
            if (_count < _escaped.size()) {
                _escaped[_count] = name;
            }
            ++_count;
        }
    }

    /// The names of those that let an exception out since the last time, and none again.
    std::string takeEscaped() {
        std::string names;
        for (std::size_t i = 0; i < std::min(_count, _escaped.size()); ++i) {
            names += std::string(names.empty() ? "" : ", ") + _escaped[i];
        }
        _count = 0;
        return names;
    }

private:
    std::array<const char*, 256> _escaped{};
    std::size_t _count = 0;
};

/// The rest of what a host asks of a map: its items' own calls, wave texts, a LOD layer, an
/// animator, the GUI and an info window, and the map's own settings and questions. What they
/// draw is drawn the same however often they are made.
struct MoreAsks {
    MoreAsks(const maps::MapPoint& centre, const maps::OrvexMap& map)
        : camera(maps::CameraUpdate::make(centre, map)), at(centre) {
        maps::TextStyle text;
        text.fontColor = maps::Color::Hex(0x202020);
        waveStyle = {.styleID = "road", .styles = {{.textStyle = text}}};
        const std::vector<maps::MapPoint> corners = squareAround(centre, 0.003);
        wave = {.styleID = "road",
                .itemID = "elm",
                .text = "Elm Road",
                .points = std::vector{corners[0], corners[1]}};
        lodLayer = {.layerID = "far"};
        lodPoi = {.styleID = "red", .itemID = "tower"};
        badge = {.badgeID = "dot", .image = solidSquare(8, 0x0000FFFF)};
        texts = {{"Corner shop"}};
        badges = {badge};
        animated.reserve(1);
        this->corners = corners;
        panel = maps::SpriteGui::make("panel");
        auto face = std::make_shared<maps::GuiImage>("face");
        face->image = solidSquare(20, 0xFF00FFFF);
        panel->addChild(face);
        panel->setOrigin({0, 0});
        callout = maps::InfoWindow::make("callout");
        auto body = std::make_shared<maps::GuiImage>("body");
        body->image = solidSquare(20, 0xFFFF00FF);
        body->setImageStretch({.top = 4, .left = 4, .bottom = 4, .right = 4});
        callout->setBody(body);
        callout->setPosition(squareAround(centre, 0.002)[2]);
        drop.setInterpolation({.duration = 10000});
    }

    maps::CameraUpdate camera;
    maps::MapPoint at;
    maps::WaveTextStyle waveStyle;
    maps::WaveTextOptions wave;
    maps::LodLabelLayerOptions lodLayer;
    maps::PoiOptions lodPoi;
    maps::PoiBadge badge;
    std::vector<maps::PoiText> texts;
    std::vector<std::string> shown{"corner"};
    std::vector<std::string> waves{"elm"};
    std::vector<std::string> routes{"walk"};
    std::vector<std::string> towers{"tower"};
    /// The POIs handed to the animator, filled as they are asked: room for one is made here.
    std::vector<std::shared_ptr<maps::Poi>> animated;
    std::vector<std::string> areas{"park"};
    std::vector<maps::PoiBadge> badges;
    std::vector<std::string> badgeIDs{"dot"};
    std::vector<maps::MapPoint> corners;
    std::shared_ptr<maps::SpriteGui> panel;
    std::shared_ptr<maps::InfoWindow> callout;
    maps::DropAnimationEffect drop{30.0f};
    /// What the event handlers are registered for.
    std::shared_ptr<int> listener = std::make_shared<int>(0);
};

/// Each of the rest of the host's calls, through `calls`. The camera's callback counts in `moved`.
void askMoreOfTheMap(maps::OrvexMap& map, MoreAsks& asks, Calls& calls, int& moved) {
    const auto& labels = map.getLabelManager();
    const auto layer = labels ? labels->getLabelLayer("shops") : nullptr;
    const auto poi = layer ? layer->getPoi("corner") : nullptr;
    if (poi) {
        calls("Poi::setRank", [&] { poi->setRank(3); });
        calls("Poi::setClickable", [&] { poi->setClickable(true); });
        calls("Poi::changeStyle", [&] { poi->changeStyle("red", false); });
        calls("Poi::changeTextAndStyle",
              [&] { poi->changeTextAndStyle(asks.texts, "red", false); });
        calls("Poi::addBadge", [&] { poi->addBadge(asks.badge); });
        calls("Poi::showBadge", [&] { poi->showBadge("dot"); });
        calls("Poi::hideBadge", [&] { poi->hideBadge("dot"); });
        calls("Poi::setPosition", [&] { poi->setPosition(asks.at); });
        calls("Poi::moveAt", [&] { poi->moveAt(asks.at, 0); });
        calls("Poi::rotateAt", [&] { poi->rotateAt(0.0, 0); });
        calls("Poi::setPixelOffset", [&] { poi->setPixelOffset({0, 0}); });
        calls("Poi::isShow", [&] { (void)poi->isShow(); });
        calls("Poi::rank", [&] { (void)poi->rank(); });
        calls("Poi::position", [&] { (void)poi->position(); });
        calls("LabelLayer::hidePois", [&] { layer->hidePois(asks.shown); });
        calls("LabelLayer::showPois", [&] { layer->showPois(asks.shown); });
        calls("LabelLayer::getPois", [&] { (void)layer->getPois(asks.shown); });
        calls("LabelLayer::getWaveTexts", [&] { (void)layer->getWaveTexts(asks.waves); });
        calls("LabelLayer::getAllWaveTexts", [&] { (void)layer->getAllWaveTexts(); });
        calls("LabelLayer::showAllWaveTexts", [&] { layer->showAllWaveTexts(); });
        calls("LabelLayer::clearAllExitTransitionPois",
              [&] { layer->clearAllExitTransitionPois(); });
        calls("Poi::clickable", [&] { (void)poi->clickable(); });
        calls("Poi::orientation", [&] { (void)poi->orientation(); });
        calls("Poi::pixelOffset", [&] { (void)poi->pixelOffset(); });
        calls("Poi::setOrientation", [&] { poi->setOrientation(0.0); });
        calls("Poi::addBadges", [&] { poi->addBadges(asks.badges); });
        calls("Poi::showBadges", [&] { poi->showBadges(asks.badgeIDs); });
        calls("Poi::hideBadges", [&] { poi->hideBadges(asks.badgeIDs); });
        calls("Poi::showStyleBadge", [&] { poi->showStyleBadge("dot"); });
        calls("Poi::hideStyleBadge", [&] { poi->hideStyleBadge("dot"); });
        calls("LabelLayer::setClickable", [&] { layer->setClickable(true); });
        calls("LabelLayer::setVisible", [&] { layer->setVisible(true); });
        calls("LabelLayer::visible", [&] { (void)layer->visible(); });
        calls("LabelLayer::getAllPois", [&] { (void)layer->getAllPois(); });
        calls("Poi::addPoiTappedEventHandler", [&] {
            (void)poi->addPoiTappedEventHandler(asks.listener,
                                                [](const maps::PoiInteractionEventParam&) {});
        });
    }
    if (labels) {
        calls("LabelManager::getLayer", [&] { (void)labels->getLayer("shops"); });
        calls("LabelManager::getLodLabelLayer", [&] { (void)labels->getLodLabelLayer("far"); });
        calls("LabelManager::getPoiAnimator", [&] { (void)labels->getPoiAnimator("drop"); });
        if (const auto drop = labels->getPoiAnimator("drop"); drop && poi) {
            calls("PoiAnimator::addPois", [&] {
                asks.animated.assign(1, poi);
                drop->addPois(asks.animated);
            });
            calls("PoiAnimator::isStart", [&] { (void)drop->isStart(); });
            calls("PoiAnimator::clearAllPois", [&] { drop->clearAllPois(); });
        }
        if (const auto lod = labels->getLodLabelLayer("far")) {
            calls("LodLabelLayer::getAllLodPois", [&] { (void)lod->getAllLodPois(); });
            calls("LodLabelLayer::getLodPois", [&] { (void)lod->getLodPois(asks.towers); });
            calls("LodLabelLayer::showLodPois", [&] { lod->showLodPois(asks.towers); });
        }
        calls("addWaveTextStyle", [&] { labels->addWaveTextStyle(asks.waveStyle); });
        calls("addPoiAnimator", [&] { (void)labels->addPoiAnimator("drop", asks.drop); });
        calls("addLodLabelLayer", [&] {
            if (const auto lod = labels->addLodLabelLayer(asks.lodLayer)) {
                auto tower = lod->getLodPoi("tower");
                if (!tower) {
                    tower = lod->addLodPoi(asks.lodPoi, asks.at);
                }
                if (tower) {
                    tower->show();
                }
            }
        });
    }
    if (layer) {
        calls("addWaveText", [&] {
            auto wave = layer->getWaveText("elm");
            if (!wave) {
                wave = layer->addWaveText(asks.wave);
            }
            if (wave) {
                wave->changeStyle("road", false);
                wave->show();
            }
        });
    }
    if (const auto& gui = map.getGuiManager()) {
        calls("addSpriteGui", [&] {
            gui->spriteGuiLayer()->addSpriteGui(asks.panel);
            asks.panel->setPosition({10, 10});
            asks.panel->setZOrder(2);
            asks.panel->show();
        });
        calls("SpriteGui::isShow", [&] { (void)asks.panel->isShow(); });
        calls("addInfoWindow", [&] {
            gui->infoWindowLayer()->addInfoWindow(asks.callout);
            asks.callout->setZOrder(1);
            asks.callout->show();
        });
        calls("getAllInfoWindows", [&] { (void)gui->infoWindowLayer()->getAllInfoWindows(); });
        calls("addInfoWindowAnimator",
              [&] { (void)gui->addInfoWindowAnimator("drop", asks.drop); });
        calls("GuiManager::getGui", [&] { (void)gui->getGui("sg_panel"); });
        calls("GuiManager::getInfoWindowAnimator",
              [&] { (void)gui->getInfoWindowAnimator("drop"); });
        calls("SpriteGui::addTapEventHandler", [&] {
            (void)asks.panel->addTapEventHandler(asks.listener,
                                                 [](const maps::GuiInteractionEventParam&) {});
        });
    }
    calls("OrvexMap::addPoisTappedEventHandler", [&] {
        (void)map.addPoisTappedEventHandler(asks.listener,
                                            [](const maps::PoisInteractionEventParam&) {});
    });
    calls("OrvexMap::addCameraStoppedEventHandler", [&] {
        (void)map.addCameraStoppedEventHandler(asks.listener,
                                               [](const maps::CameraActionEventParam&) {});
    });
    if (const auto& routes = map.getRouteManager()) {
        if (const auto way = routes->getRouteLayer("way")) {
            calls("RouteLayer::getAllRoutes", [&] { (void)way->getAllRoutes(); });
            calls("RouteLayer::getRoutes", [&] { (void)way->getRoutes(asks.routes); });
            calls("RouteLayer::showRoutes", [&] { way->showRoutes(asks.routes); });
        }
    }
    if (const auto& shapes = map.getShapeManager()) {
        if (const auto areas = shapes->getShapeLayer("areas")) {
            calls("ShapeLayer::getAllMapPolygonShapes",
                  [&] { (void)areas->getAllMapPolygonShapes(); });
            calls("ShapeLayer::getMapPolygonShapes",
                  [&] { (void)areas->getMapPolygonShapes(asks.areas); });
            calls("ShapeLayer::showMapPolygonShapes",
                  [&] { areas->showMapPolygonShapes(asks.areas); });
            if (const auto park = areas->getMapPolygonShape("park")) {
                calls("MapPolygonShape::orientation", [&] { (void)park->orientation(); });
            }
        }
    }
    if (const auto& dim = map.dimScreen()) {
        calls("DimScreen::getAllHighlightMapPolygonShapes",
              [&] { (void)dim->getAllHighlightMapPolygonShapes(); });
    }
    if (const auto& gui = map.getGuiManager()) {
        calls("GuiManager::showCompass", [&] { gui->showCompass(); });
        calls("GuiManager::hideCompass", [&] { gui->hideCompass(); });
        calls("GuiManager::showScaleBar", [&] { gui->showScaleBar(); });
        calls("GuiManager::hideScaleBar", [&] { gui->hideScaleBar(); });
    }
    if (poi) {
        if (const auto& tracking = map.getTrackingManager()) {
            calls("TrackingManager::startTrackingPoi", [&] { tracking->startTrackingPoi(poi); });
            calls("TrackingManager::stopTracking", [&] { tracking->stopTracking(); });
        }
    }
    calls("OrvexMap::addMapTappedEventHandler", [&] {
        (void)map.addMapTappedEventHandler(asks.listener,
                                           [](const maps::ViewInteractionEventParam&) {});
    });
    calls("OrvexMap::addTerrainTappedEventHandler", [&] {
        (void)map.addTerrainTappedEventHandler(asks.listener,
                                               [](const maps::TerrainInteractionEventParam&) {});
    });
    calls("OrvexMap::addTerrainLongPressedEventHandler", [&] {
        (void)map.addTerrainLongPressedEventHandler(
            asks.listener, [](const maps::TerrainInteractionEventParam&) {});
    });
    calls("OrvexMap::addCameraWillMovedEventHandler", [&] {
        (void)map.addCameraWillMovedEventHandler(asks.listener,
                                                 [](const maps::CameraActionEventParam&) {});
    });
    calls("OrvexMap::addFocusChangedEventHandler", [&] {
        (void)map.addFocusChangedEventHandler(asks.listener,
                                              [](const maps::FocusChangedEventParam&) {});
    });
    calls("OrvexMap::addViewResizedEventHandler", [&] {
        (void)map.addViewResizedEventHandler(asks.listener,
                                             [](const std::shared_ptr<maps::OrvexMap>&) {});
    });
    calls("OrvexMap::addMarginUpdatedEventHandler", [&] {
        (void)map.addMarginUpdatedEventHandler(asks.listener,
                                               [](const std::shared_ptr<maps::OrvexMap>&) {});
    });
    calls("OrvexMap::addCompassTappedEventHandler", [&] {
        (void)map.addCompassTappedEventHandler(asks.listener,
                                               [](const std::shared_ptr<maps::OrvexMap>&) {});
    });
    calls("OrvexMap::minLevel", [&] { (void)map.minLevel(); });
    calls("OrvexMap::maxLevel", [&] { (void)map.maxLevel(); });
    calls("OrvexMap::cameraMinLevel", [&] { (void)map.cameraMinLevel(); });
    calls("OrvexMap::heightAtLevel", [&] { (void)map.heightAtLevel(15); });
    calls("OrvexMap::cameraHeight", [&] { (void)map.cameraHeight(); });
    calls("OrvexMap::rotationAngle", [&] { (void)map.rotationAngle(); });
    calls("OrvexMap::tiltAngle", [&] { (void)map.tiltAngle(); });
    calls("OrvexMap::getPosition", [&] { (void)map.getPosition({10, 10}); });
    calls("OrvexMap::canShow", [&] { (void)map.canShow(asks.corners, 15); });
    calls("OrvexMap::isFocused", [&] { (void)map.isFocused(); });
    calls("OrvexMap::buildingScale", [&] { (void)map.buildingScale(); });
    calls("OrvexMap::setCameraAnimationEnabled", [&] { map.setCameraAnimationEnabled(true); });
    calls("OrvexMap::setMargins", [&] {
        const maps::EdgeInsets insets = map.margins();
        map.setMargins(insets);
    });
    calls("OrvexMap::setViewRect", [&] { map.setViewRect(map.viewRect()); });
    calls("OrvexMap::showOverlay", [&] { map.showOverlay("nowhere"); });
    calls("OrvexMap::hideOverlay", [&] { map.hideOverlay("nowhere"); });
    calls("OrvexMap::lockReferencePoint", [&] { map.lockReferencePoint(maps::GestureType::Zoom); });
    calls("OrvexMap::unlockReferencePoint",
          [&] { map.unlockReferencePoint(maps::GestureType::Zoom); });
    calls("TrackingManager::isTracking", [&] {
        if (const auto& tracking = map.getTrackingManager()) {
            (void)tracking->isTracking();
        }
    });
    calls("OrvexMap::setPoiClickable", [&] { map.setPoiClickable(true); });
    calls("OrvexMap::setBuildingScale", [&] { map.setBuildingScale(1.0f); });
    calls("OrvexMap::getSupportedLanguages", [&] { (void)map.getSupportedLanguages(); });
    calls("OrvexMap::zoomLevel", [&] { (void)map.zoomLevel(); });
    calls("OrvexMap::moveCamera", [&] { map.moveCamera(asks.camera, [&moved] { ++moved; }); });
}

/// What a host asks of its panorama, through `calls`: its spot, by place and by id (which is
/// refused while the first is under way), its own questions and settings, the place and gestures
/// of its view, and its handlers; and a minimap linked and unlinked again, of a name that no map
/// has, since a map that followed the panorama while memory was short for the unlinking would be
/// turned as the panorama is.
void askOfThePanorama(maps::Wayscape& pano, const maps::MapPoint& spot, Calls& calls) {
    // What the handlers are registered for, made with the first calls, before memory runs short.
    static const auto listener = std::make_shared<int>(0);
    calls("Wayscape::requestWayscape",
          [&] { pano.requestWayscape(spot, std::nullopt, maps::WayscapeLookAt(1.5, 0)); });
    calls("Wayscape::requestWayscape by id", [&] {
        pano.requestWayscape(spot, std::optional<std::string>("101"), std::nullopt, std::nullopt);
    });
    calls("Wayscape::linkedMapViewName", [&] { (void)pano.linkedMapViewName(); });
    calls("Wayscape::pan", [&] { (void)pano.pan(); });
    calls("Wayscape::tilt", [&] { (void)pano.tilt(); });
    calls("Wayscape::isEnabled", [&] { (void)pano.isEnabled(); });
    calls("Wayscape::setIsEnabled", [&] { pano.setIsEnabled(true); });
    calls("Wayscape::setLogoPosition", [&] { pano.setLogoPosition({2, 0}, {10, 10}); });
    calls("Wayscape::refresh", [&] { pano.refresh(); });
    calls("Wayscape::setViewRect", [&] { pano.setViewRect(pano.viewRect()); });
    calls("Wayscape::setGestureEnable",
          [&] { pano.setGestureEnable(maps::GestureType::OneFingerDoubleTap, true); });
    calls("Wayscape::addFocusChangedEventHandler",
          [&] { (void)pano.addFocusChangedEventHandler(listener, [](const bool&) {}); });
    calls("Wayscape::addViewResizedEventHandler", [&] {
        (void)pano.addViewResizedEventHandler(listener,
                                              [](const std::shared_ptr<maps::Wayscape>&) {});
    });
    calls("Wayscape::addWayscapeTappedEventHandler", [&] {
        (void)pano.addWayscapeTappedEventHandler(listener,
                                                 [](const maps::ViewInteractionEventParam&) {});
    });
    calls("Wayscape::linkMapView", [&] { pano.linkMapView("nowhere"); });
    calls("Wayscape::unlinkMapView", [&] { pano.unlinkMapView(); });
}

/// What the rest of a host's calls take, made before memory runs short: polylines, and shapes of
/// screen points around a place, batches of POIs and shapes, the dim screen's highlights, a shape
/// animator, a smooth camera move, and the settings that the map and the controller already have.
/// The shapes' options, taken by value, are moved in; the same calls made again take a fresh set.
struct RestAsks {
    RestAsks(const maps::MapPoint& centre, const maps::OrvexMap& map, const maps::ViewInfo& info)
        : camera(maps::CameraUpdate::make(centre, map)),
          appName(info.appName()),
          viewInfoName(info.viewInfoName()) {
        const std::vector<maps::MapPoint> corners = squareAround(centre, 0.003);
        const auto circle = [](double radius) {
            return std::vector{
                maps::Polygon(maps::Primitives::getCirclePoints(radius, 24, false), {}, 0)};
        };
        const auto mapSquare = [](const maps::MapPoint& at, double side) {
            return std::vector{maps::MapPolygon(squareAround(at, side), {}, 0)};
        };
        lineStyle = {
            .styleSetID = "fence",
            .styles = {{.styles = {{.bodyColor = maps::Color::Hex(0xFF8000), .bodyWidth = 8}}}}};
        holeStyle = {.styleSetID = "hole",
                     .styles = {{.styles = {{.color = maps::Color::Hex(0xFFFFFF, 0)}}}}};
        fence = {.shapeID = "fence",
                 .styleID = "fence",
                 .zOrder = 1,
                 .polylines = {maps::MapPolyline({corners[1], corners[3]}, 0)}};
        pad = {.shapeID = "pad",
               .styleID = "area",
               .basePosition = corners[1],
               .polygons = circle(30)};
        rail = {.shapeID = "rail",
                .styleID = "fence",
                .zOrder = 1,
                .basePosition = corners[3],
                .polylines = {maps::Polyline({{0, 0}, {40, 40}}, 0)}};
        lots.push_back(
            {.shapeID = "lot", .styleID = "area", .polygons = mapSquare(corners[0], 0.0005)});
        pads.push_back({.shapeID = "pads",
                        .styleID = "area",
                        .basePosition = corners[2],
                        .polygons = circle(20)});
        fences.push_back({.shapeID = "fences",
                          .styleID = "fence",
                          .zOrder = 1,
                          .polylines = {maps::MapPolyline({corners[0], corners[2]}, 0)}});
        rails.push_back({.shapeID = "rails",
                         .styleID = "fence",
                         .zOrder = 1,
                         .basePosition = corners[0],
                         .polylines = {maps::Polyline({{0, 0}, {-40, 40}}, 0)}});
        hole = {.shapeID = "hole", .styleID = "hole", .polygons = mapSquare(centre, 0.001)};
        spot = {.shapeID = "spot",
                .styleID = "hole",
                .basePosition = corners[1],
                .polygons = circle(20)};
        holes.push_back(
            {.shapeID = "holes", .styleID = "hole", .polygons = mapSquare(corners[2], 0.0005)});
        spots.push_back({.shapeID = "spots",
                         .styleID = "hole",
                         .basePosition = corners[3],
                         .polygons = circle(20)});
        // The route, the park and the shapes above as they are, for their changes of style and
        // data.
        const std::vector<maps::MapPoint> route = squareAround(centre, 0.004);
        walk = {maps::RouteSegment{{route[0], route[2]}, 0}};
        park = mapSquare(centre, 0.002);
        padPolygons = circle(30);
        fenceLines = {maps::MapPolyline({corners[1], corners[3]}, 0)};
        railLines = {maps::Polyline({{0, 0}, {40, 40}}, 0)};
        calloutAt = squareAround(centre, 0.002)[2];
        ripple.addAnimationData(1.0f, 0.0f, 0.0f, 40.0f, 0);
        ripple.setInterpolation({.duration = 10000});
        pois = {{.styleID = "red", .itemID = "north"}, {.styleID = "red", .itemID = "south"}};
        poiPlaces = {corners[0], corners[2]};
        unnamed = {.styleID = "red"};
        masts = {{.styleID = "red", .itemID = "mast"}};
        mastPlaces = {corners[1]};
        animatedParks.reserve(1);
        animatedPads.reserve(1);
        animatedFences.reserve(1);
        animatedRails.reserve(1);
        animatedHoles.reserve(1);
        animatedSpots.reserve(1);
        animatedWindows.reserve(1);
    }

    maps::CameraUpdate camera;
    maps::PolylineStyleSet lineStyle;
    maps::PolygonStyleSet holeStyle;
    maps::MapPolylineShapeOptions fence;
    maps::PolygonShapeOptions pad;
    maps::PolylineShapeOptions rail;
    std::vector<maps::MapPolygonShapeOptions> lots;
    std::vector<maps::PolygonShapeOptions> pads;
    std::vector<maps::MapPolylineShapeOptions> fences;
    std::vector<maps::PolylineShapeOptions> rails;
    maps::MapPolygonShapeOptions hole;
    maps::PolygonShapeOptions spot;
    std::vector<maps::MapPolygonShapeOptions> holes;
    std::vector<maps::PolygonShapeOptions> spots;
    std::vector<maps::RouteSegment> walk;
    std::vector<maps::MapPolygon> park;
    std::vector<maps::Polygon> padPolygons;
    std::vector<maps::MapPolyline> fenceLines;
    std::vector<maps::Polyline> railLines;
    maps::MapPoint calloutAt;
    maps::WaveAnimationEffect ripple;
    std::shared_ptr<int> listener = std::make_shared<int>(0);
    std::vector<maps::PoiOptions> pois;
    std::vector<maps::MapPoint> poiPlaces;
    maps::PoiOptions unnamed;
    std::vector<maps::PoiOptions> masts;
    std::vector<maps::MapPoint> mastPlaces;
    std::vector<std::string> poiIDs{"north", "south"};
    std::vector<std::string> mastIDs{"mast"};
    std::vector<std::string> waveIDs{"elm"};
    std::vector<std::string> routeIDs{"walk"};
    std::vector<std::string> lotIDs{"lot"};
    std::vector<std::string> padIDs{"pads"};
    std::vector<std::string> fenceIDs{"fences"};
    std::vector<std::string> railIDs{"rails"};
    std::vector<std::string> holeIDs{"holes"};
    std::vector<std::string> spotIDs{"spots"};
    std::string language = "ko";
    maps::LanguageCode languageCode{"ko"};
    /// The map's own configuration, which a change to leaves as it is.
    std::string appName;
    std::string viewInfoName;
    maps::FadeInOutOptions fading;
    /// No places: a path that changes nothing.
    std::vector<maps::MapPoint> path;
    std::string waveText = "Elm Road";
    /// The shapes and windows handed to the animators by lists, filled as they are asked: room for
    /// one in each is made here.
    std::vector<std::shared_ptr<maps::MapPolygonShape>> animatedParks;
    std::vector<std::shared_ptr<maps::PolygonShape>> animatedPads;
    std::vector<std::shared_ptr<maps::MapPolylineShape>> animatedFences;
    std::vector<std::shared_ptr<maps::PolylineShape>> animatedRails;
    std::vector<std::shared_ptr<maps::MapPolygonShape>> animatedHoles;
    std::vector<std::shared_ptr<maps::PolygonShape>> animatedSpots;
    std::vector<std::shared_ptr<maps::InfoWindow>> animatedWindows;
};

/// What the controller's calls take, made before memory runs short.
struct ControllerAsks {
    maps::ServiceSettings settings;
    std::string digest = "a text to digest, longer than a string holds in itself";
    /// The record of the views' names, as their addition left it; moved in, so made anew.
    std::vector<maps::ViewInfo> configs;
};

/// The rest of the host's calls on its map, through `calls`: polylines and plain shapes, the
/// batch additions, the items' changes and the shape animators, the dim screen and its
/// highlights, a smooth camera move, and the map's settings, each set to what it already is. What
/// they draw is drawn the same however often they are made.
void askTheRestOfTheMap(maps::OrvexMap& map, RestAsks& asks, Calls& calls) {
    const auto& labels = map.getLabelManager();
    const auto layer = labels ? labels->getLabelLayer("shops") : nullptr;
    const auto poi = layer ? layer->getPoi("corner") : nullptr;
    if (layer) {
        calls("LabelLayer::addPois", [&] {
            if (!layer->getPoi("north")) {
                (void)layer->addPois(asks.pois, asks.poiPlaces);
            }
            layer->showPois(asks.poiIDs);
        });
        // As for "corner": a POI made while its style could not be kept is given it again.
        for (const std::string& id : asks.poiIDs) {
            if (const auto made = layer->getPoi(id)) {
                calls("Poi::changeStyle of a batch", [&] { made->changeStyle("red", false); });
            }
        }
        // Hidden until shown, and each time with ids of the layer's own.
        calls("LabelLayer::addPois of one option",
              [&] { (void)layer->addPois(asks.unnamed, asks.poiPlaces); });
        calls("LabelLayer::setZOrder", [&] { layer->setZOrder(5); });
        calls("LabelLayer::showAllPois", [&] { layer->showAllPois(); });
        calls("LabelLayer::hideWaveTexts", [&] { layer->hideWaveTexts(asks.waveIDs); });
        calls("LabelLayer::showWaveTexts", [&] { layer->showWaveTexts(asks.waveIDs); });
        if (const auto wave = layer->getWaveText("elm")) {
            calls("WaveText::hide", [&] { wave->hide(); });
            calls("WaveText::changeTextAndStyle",
                  [&] { wave->changeTextAndStyle(asks.waveText, "road"); });
            calls("WaveText::show", [&] { wave->show(); });
            calls("WaveText::isShow", [&] { (void)wave->isShow(); });
        }
    }
    if (poi) {
        calls("Poi::hide", [&] { poi->hide(); });
        calls("Poi::showWithAutoMove", [&] { poi->showWithAutoMove(); });
        calls("Poi::showAllStyleBadges", [&] { poi->showAllStyleBadges(); });
        calls("Poi::hideAllStyleBadges", [&] { poi->hideAllStyleBadges(); });
        calls("Poi::moveOnPath", [&] { poi->moveOnPath(asks.path, 0); });
        calls("Poi::moveAndRotateOnPath", [&] { poi->moveAndRotateOnPath(asks.path, 0.0f, 0); });
        if (const auto north = layer->getPoi("north")) {
            calls("Poi::sharePositionWithPoi", [&] { north->sharePositionWithPoi(poi); });
            calls("Poi::removeSharePositionWithPoi",
                  [&] { north->removeSharePositionWithPoi(poi); });
            calls("Poi::shareTransformWithPoi", [&] { north->shareTransformWithPoi(poi); });
            calls("Poi::removeShareTransformWithPoi",
                  [&] { north->removeShareTransformWithPoi(poi); });
        }
    }
    if (labels) {
        if (const auto lod = labels->getLodLabelLayer("far")) {
            calls("LodLabelLayer::addLodPois", [&] {
                if (!lod->getLodPoi("mast")) {
                    (void)lod->addLodPois(asks.masts, asks.mastPlaces);
                }
                lod->showLodPois(asks.mastIDs);
            });
            calls("LodLabelLayer::addLodPois of one option",
                  [&] { (void)lod->addLodPois(asks.unnamed, asks.mastPlaces); });
            calls("LodLabelLayer::hideLodPois", [&] { lod->hideLodPois(asks.mastIDs); });
            calls("LodLabelLayer::showAllLodPois", [&] { lod->showAllLodPois(); });
            calls("LodLabelLayer::setClickable", [&] { lod->setClickable(true); });
            calls("LodLabelLayer::clearAllExitTransitionLodPois",
                  [&] { lod->clearAllExitTransitionLodPois(); });
        }
        if (const auto drop = labels->getPoiAnimator("drop"); drop && poi) {
            calls("PoiAnimator::addPoi", [&] { drop->addPoi(poi); });
            calls("PoiAnimator::setStopCallback", [&] { drop->setStopCallback(); });
            calls("PoiAnimator::start", [&] { drop->start(); });
            calls("PoiAnimator::stop", [&] { drop->stop(); });
        }
    }
    if (const auto& routes = map.getRouteManager()) {
        if (const auto way = routes->getRouteLayer("way")) {
            calls("RouteLayer::hideRoutes", [&] { way->hideRoutes(asks.routeIDs); });
            calls("RouteLayer::showRoutes", [&] { way->showRoutes(asks.routeIDs); });
            calls("RouteLayer::setVisible", [&] { way->setVisible(true); });
            if (const auto walk = way->getRoute("walk")) {
                calls("Route::hide", [&] { walk->hide(); });
                calls("Route::show", [&] { walk->show(); });
                calls("Route::setZOrder", [&] { walk->setZOrder(0); });
                calls("Route::changeStyleAndData",
                      [&] { walk->changeStyleAndData("line", asks.walk); });
                calls("Route::isShow", [&] { (void)walk->isShow(); });
            }
        }
    }
    if (const auto& shapes = map.getShapeManager()) {
        calls("ShapeManager::addPolylineStyleSet",
              [&] { shapes->addPolylineStyleSet(asks.lineStyle); });
        if (const auto areas = shapes->getShapeLayer("areas")) {
            calls("ShapeLayer::addMapPolylineShape", [&] {
                auto fence = areas->getMapPolylineShape("fence");
                if (!fence) {
                    fence = areas->addMapPolylineShape(std::move(asks.fence));
                }
                if (fence) {
                    fence->show();
                }
            });
            calls("ShapeLayer::addPolygonShape", [&] {
                auto pad = areas->getPolygonShape("pad");
                if (!pad) {
                    pad = areas->addPolygonShape(std::move(asks.pad));
                }
                if (pad) {
                    pad->show();
                }
            });
            calls("ShapeLayer::addPolylineShape", [&] {
                auto rail = areas->getPolylineShape("rail");
                if (!rail) {
                    rail = areas->addPolylineShape(std::move(asks.rail));
                }
                if (rail) {
                    rail->show();
                }
            });
            calls("ShapeLayer::addMapPolygonShapes", [&] {
                (void)areas->addMapPolygonShapes(std::move(asks.lots));
                areas->showMapPolygonShapes(asks.lotIDs);
            });
            calls("ShapeLayer::addPolygonShapes", [&] {
                (void)areas->addPolygonShapes(std::move(asks.pads));
                areas->showPolygonShapes(asks.padIDs);
            });
            calls("ShapeLayer::addMapPolylineShapes", [&] {
                (void)areas->addMapPolylineShapes(std::move(asks.fences));
                areas->showMapPolylineShapes(asks.fenceIDs);
            });
            calls("ShapeLayer::addPolylineShapes", [&] {
                (void)areas->addPolylineShapes(std::move(asks.rails));
                areas->showPolylineShapes(asks.railIDs);
            });
            calls("ShapeLayer::hidePolylineShapes",
                  [&] { areas->hidePolylineShapes(asks.railIDs); });
            calls("ShapeLayer::showPolylineShapes",
                  [&] { areas->showPolylineShapes(asks.railIDs); });
            // Each kind hidden and shown again, by list and all at once.
            calls("ShapeLayer::hideMapPolygonShapes",
                  [&] { areas->hideMapPolygonShapes(asks.lotIDs); });
            calls("ShapeLayer::hidePolygonShapes", [&] { areas->hidePolygonShapes(asks.padIDs); });
            calls("ShapeLayer::hideMapPolylineShapes",
                  [&] { areas->hideMapPolylineShapes(asks.fenceIDs); });
            calls("ShapeLayer::hideAllPolygonShapes", [&] { areas->hideAllPolygonShapes(); });
            calls("ShapeLayer::hideAllPolylineShapes", [&] { areas->hideAllPolylineShapes(); });
            calls("ShapeLayer::showAllPolygonShapes", [&] { areas->showAllPolygonShapes(); });
            calls("ShapeLayer::showAllPolylineShapes", [&] { areas->showAllPolylineShapes(); });
            calls("ShapeLayer::showAllShapes", [&] { areas->showAllShapes(); });
            calls("ShapeLayer::setVisible", [&] { areas->setVisible(true); });
            calls("ShapeLayer::getAllPolylineShapes", [&] { (void)areas->getAllPolylineShapes(); });
            if (const auto park = areas->getMapPolygonShape("park")) {
                calls("MapPolygonShape::changeStyleAndData",
                      [&] { park->changeStyleAndData("area", asks.park); });
            }
            if (const auto rail = areas->getPolylineShape("rail")) {
                calls("PolylineShape::changeStyleAndData",
                      [&] { rail->changeStyleAndData("fence", asks.railLines); });
                calls("PolylineShape::isShow", [&] { (void)rail->isShow(); });
            }
            if (const auto pad = areas->getPolygonShape("pad")) {
                calls("PolygonShape::changeStyleAndData",
                      [&] { pad->changeStyleAndData("area", asks.padPolygons); });
                calls("PolygonShape::setPosition", [&] { pad->setPosition(pad->position()); });
                calls("PolygonShape::setOrientation", [&] { pad->setOrientation(0.0); });
                calls("ShapeAnimator::addPolygonShape", [&] {
                    if (const auto ripple = shapes->addShapeAnimator("ripple", asks.ripple)) {
                        ripple->addPolygonShape(pad);
                        if (const auto fence = areas->getMapPolylineShape("fence")) {
                            ripple->addMapPolylineShape(fence);
                        }
                        if (const auto rail = areas->getPolylineShape("rail")) {
                            ripple->addPolylineShape(rail);
                        }
                        if (const auto lot = areas->getMapPolygonShape("lot")) {
                            ripple->addMapPolygonShape(lot);
                        }
                        ripple->setStopCallback();
                        ripple->setHideAtStop(false);
                        ripple->start();
                        ripple->stop();
                        (void)ripple->isStart();
                    }
                });
                if (poi) {
                    calls("Poi::shareTransformWithShape",
                          [&] { poi->shareTransformWithShape(pad); });
                    calls("Poi::removeShareTransformWithShape",
                          [&] { poi->removeShareTransformWithShape(pad); });
                }
            }
            if (const auto fence = areas->getMapPolylineShape("fence")) {
                calls("MapPolylineShape::changeStyleAndData",
                      [&] { fence->changeStyleAndData("fence", asks.fenceLines); });
                calls("MapPolylineShape::hide", [&] { fence->hide(); });
                calls("MapPolylineShape::show", [&] { fence->show(); });
            }
        }
        const auto areas = shapes->getShapeLayer("areas");
        if (const auto ripple = shapes->getShapeAnimator("ripple"); ripple && areas) {
            calls("ShapeAnimator's additions by lists", [&] {
                // Shapes that the single additions did not add, each kind by its list.
                if (const auto park = areas->getMapPolygonShape("park")) {
                    asks.animatedParks.assign(1, park);
                    ripple->addMapPolygonShapes(asks.animatedParks);
                }
                if (const auto pads = areas->getPolygonShape("pads")) {
                    asks.animatedPads.assign(1, pads);
                    ripple->addPolygonShapes(asks.animatedPads);
                }
                if (const auto fences = areas->getMapPolylineShape("fences")) {
                    asks.animatedFences.assign(1, fences);
                    ripple->addMapPolylineShapes(asks.animatedFences);
                }
                if (const auto rails = areas->getPolylineShape("rails")) {
                    asks.animatedRails.assign(1, rails);
                    ripple->addPolylineShapes(asks.animatedRails);
                }
                ripple->start();
                ripple->stop();
            });
        }
        calls("ShapeManager::getShapeAnimator", [&] { (void)shapes->getShapeAnimator("ripple"); });
    }
    if (const auto& dim = map.dimScreen()) {
        calls("DimScreen::addPolygonStyleSet", [&] { dim->addPolygonStyleSet(asks.holeStyle); });
        calls("DimScreen::setColor", [&] { dim->setColor(maps::Color::Hex(0x000000, 0.4)); });
        calls("DimScreen::setCover", [&] { dim->setCover(maps::DimScreenCover::Low); });
        calls("DimScreen::setIsEnabled", [&] { dim->setIsEnabled(true); });
        calls("DimScreen::addHighlightMapPolygonShape", [&] {
            auto hole = dim->getHighlightMapPolygonShape("hole");
            if (!hole) {
                hole = dim->addHighlightMapPolygonShape(std::move(asks.hole));
            }
            if (hole) {
                hole->show();
            }
        });
        calls("DimScreen::addHighlightPolygonShape", [&] {
            auto spot = dim->getHighlightPolygonShape("spot");
            if (!spot) {
                spot = dim->addHighlightPolygonShape(std::move(asks.spot));
            }
            if (spot) {
                spot->show();
            }
        });
        calls("DimScreen::addHighlightMapPolygonShapes", [&] {
            (void)dim->addHighlightMapPolygonShapes(std::move(asks.holes));
            dim->showHighlightMapPolygonShapes(asks.holeIDs);
        });
        calls("DimScreen::addHighlightPolygonShapes", [&] {
            (void)dim->addHighlightPolygonShapes(std::move(asks.spots));
            dim->showHighlightPolygonShapes(asks.spotIDs);
        });
        calls("DimScreen::hideHighlightMapPolygonShapes",
              [&] { dim->hideHighlightMapPolygonShapes(asks.holeIDs); });
        calls("DimScreen::showHighlightMapPolygonShapes again",
              [&] { dim->showHighlightMapPolygonShapes(asks.holeIDs); });
        calls("DimScreen::hideHighlightPolygonShapes",
              [&] { dim->hideHighlightPolygonShapes(asks.spotIDs); });
        calls("DimScreen::showHighlightPolygonShapes",
              [&] { dim->showHighlightPolygonShapes(asks.spotIDs); });
        calls("DimScreen::getHighlightMapPolygonShapes",
              [&] { (void)dim->getHighlightMapPolygonShapes(asks.holeIDs); });
        calls("DimScreen::getHighlightPolygonShapes",
              [&] { (void)dim->getHighlightPolygonShapes(asks.spotIDs); });
        calls("DimScreen::getAllHighlightPolygonShapes",
              [&] { (void)dim->getAllHighlightPolygonShapes(); });
        calls("DimScreen::getShapeAnimator", [&] { (void)dim->getShapeAnimator("ripple"); });
        if (const auto spot = dim->getHighlightPolygonShape("spot")) {
            calls("DimScreen::addShapeAnimator", [&] {
                if (const auto ripple = dim->addShapeAnimator("ripple", asks.ripple)) {
                    ripple->addPolygonShape(spot);
                    ripple->start();
                    ripple->stop();
                }
            });
        }
        if (const auto ripple = dim->getShapeAnimator("ripple")) {
            calls("DimScreen's ShapeAnimator's additions by lists", [&] {
                if (const auto holes = dim->getHighlightMapPolygonShape("holes")) {
                    asks.animatedHoles.assign(1, holes);
                    ripple->addMapPolygonShapes(asks.animatedHoles);
                }
                if (const auto spots = dim->getHighlightPolygonShape("spots")) {
                    asks.animatedSpots.assign(1, spots);
                    ripple->addPolygonShapes(asks.animatedSpots);
                }
                ripple->start();
                ripple->stop();
            });
        }
    }
    if (const auto& gui = map.getGuiManager()) {
        if (const auto panel = gui->spriteGuiLayer()->getSpriteGui("panel")) {
            calls("GuiBase::hide", [&] { panel->hide(); });
            calls("GuiBase::updateGui", [&] { panel->updateGui(); });
            calls("GuiBase::setZOrder", [&] { panel->setZOrder(2); });
            calls("GuiBase::isShow", [&] { (void)panel->isShow(); });
            calls("GuiBase::zOrder", [&] { (void)panel->zOrder(); });
            calls("GuiBase::addAnimationEventHandler", [&] {
                (void)panel->addAnimationEventHandler(asks.listener,
                                                      [](const maps::GuiAnimationEventParam&) {});
            });
            calls("GuiBase::addMoveEndEventHandler", [&] {
                (void)panel->addMoveEndEventHandler(asks.listener,
                                                    [](const maps::GuiMoveEventParam&) {});
            });
        }
        calls("SpriteGuiLayer::setVisible", [&] { gui->spriteGuiLayer()->setVisible(true); });
        calls("SpriteGuiLayer::visible", [&] { (void)gui->spriteGuiLayer()->visible(); });
        calls("SpriteGuiLayer::isSpriteGuiExist",
              [&] { (void)gui->spriteGuiLayer()->isSpriteGuiExist("panel"); });
        calls("SpriteGuiLayer::getAllSpriteGuis",
              [&] { (void)gui->spriteGuiLayer()->getAllSpriteGuis(); });
        calls("InfoWindowLayer::setVisible", [&] { gui->infoWindowLayer()->setVisible(true); });
        calls("InfoWindowLayer::visible", [&] { (void)gui->infoWindowLayer()->visible(); });
        calls("InfoWindowLayer::isInfoWindowExist",
              [&] { (void)gui->infoWindowLayer()->isInfoWindowExist("callout"); });
        calls("GuiManager::setScaleBarPosition", [&] {
            gui->setScaleBarPosition({2, 0}, {10, 10});
        });
        calls("GuiManager::setCompassPosition", [&] { gui->setCompassPosition({0, 2}, {10, 10}); });
        calls("GuiManager::setLogoPosition", [&] { gui->setLogoPosition({2, 0}, {10, 10}); });
        if (const auto callout = gui->infoWindowLayer()->getInfoWindow("callout")) {
            calls("InfoWindow::updateGui", [&] { callout->updateGui(); });
            calls("InfoWindow::showWithAutoMove", [&] { callout->showWithAutoMove(); });
            calls("InfoWindow::moveAt", [&] { callout->moveAt(asks.calloutAt, 0); });
            if (const auto drop = gui->getInfoWindowAnimator("drop")) {
                calls("InfoWindowAnimator::addInfoWindow", [&] { drop->addInfoWindow(callout); });
                calls("InfoWindowAnimator::setStopCallback", [&] { drop->setStopCallback(); });
                calls("InfoWindowAnimator::start", [&] { drop->start(); });
                calls("InfoWindowAnimator::stop", [&] { drop->stop(); });
                calls("InfoWindowAnimator::clearAllInfoWindows",
                      [&] { drop->clearAllInfoWindows(); });
                calls("InfoWindowAnimator::addInfoWindows", [&] {
                    asks.animatedWindows.assign(1, callout);
                    drop->addInfoWindows(asks.animatedWindows);
                });
                calls("InfoWindowAnimator::clearAllInfoWindows again",
                      [&] { drop->clearAllInfoWindows(); });
            }
        }
        calls("GuiManager::setScaleBarAutoDisappear", [&] { gui->setScaleBarAutoDisappear(true); });
        calls("GuiManager::setScaleBarFadeInOutOptions",
              [&] { gui->setScaleBarFadeInOutOptions(asks.fading); });
    }
    if (const auto& tracking = map.getTrackingManager()) {
        calls("TrackingManager::setIsTrackingRoll", [&] { tracking->setIsTrackingRoll(false); });
    }
    calls("OrvexMap::changeViewInfo", [&] { map.changeViewInfo(asks.appName, asks.viewInfoName); });
    calls("OrvexMap::setPoiScale", [&] { map.setPoiScale(map.poiScale()); });
    calls("OrvexMap::setLanguage", [&] { map.setLanguage(asks.language); });
    calls("OrvexMap::setLanguage by code", [&] { map.setLanguage(asks.languageCode); });
    calls("OrvexMap::setPoiEnabled", [&] { map.setPoiEnabled(true); });
    calls("OrvexMap::setIsEnabled", [&] { map.setIsEnabled(true); });
    calls("OrvexMap::isEnabled", [&] { (void)map.isEnabled(); });
    calls("OrvexMap::refresh", [&] { map.refresh(); });
    calls("OrvexMap::resetMargins", [&] { map.resetMargins(); });
    calls("OrvexMap::setBackToNorthDuringAutoElevation",
          [&] { map.setBackToNorthDuringAutoElevation(false); });
    calls("OrvexMap::showScaleBar", [&] { map.showScaleBar(); });
    calls("OrvexMap::hideScaleBar", [&] { map.hideScaleBar(); });
    calls("OrvexMap::setScaleBarPosition", [&] { map.setScaleBarPosition({2, 0}, {10, 10}); });
    calls("OrvexMap::setScaleBarAutoDisappear", [&] { map.setScaleBarAutoDisappear(true); });
    calls("OrvexMap::setScaleBarFadeInOutOption",
          [&] { map.setScaleBarFadeInOutOption(asks.fading); });
    calls("OrvexMap::showCompass", [&] { map.showCompass(); });
    calls("OrvexMap::hideCompass", [&] { map.hideCompass(); });
    calls("OrvexMap::setCompassPosition", [&] { map.setCompassPosition({0, 2}, {10, 10}); });
    calls("OrvexMap::setLogoPosition", [&] { map.setLogoPosition({2, 0}, {10, 10}); });
    calls("OrvexMap::resetCameraOrientation", [&] { map.resetCameraOrientation(); });
    calls("OrvexMap::animateCamera",
          [&] { map.animateCamera(asks.camera, {.durationInMillis = 200}); });
}

/// The controller's own calls, through `calls`: its settings, as they are, its caches, and its
/// questions.
void askOfTheController(maps::OXController& controller, const std::string& viewName,
                        ControllerAsks& asks, Calls& calls) {
    calls("OXController::setServiceSettings",
          [&] { controller.setServiceSettings(asks.settings); });
    calls("OXController::setMapConfigs", [&] {
        if (!asks.configs.empty()) {
            controller.setMapConfigs(std::exchange(asks.configs, {}));
        }
    });
    calls("OXController::enableProMotionSupport",
          [&] { controller.enableProMotionSupport(controller.proMotionSupport()); });
    calls("OXController::clearViewInfoCaches", [&] { controller.clearViewInfoCaches(); });
    calls("OXController::clearMemoryCache", [&] { controller.clearMemoryCache(viewName); });
    calls("OXController::clearDiskCache", [&] { controller.clearDiskCache(); });
    calls("OXController::getStateDescMessage", [&] { (void)controller.getStateDescMessage(); });
    calls("OXController::createMD5", [&] { (void)maps::OXController::createMD5(asks.digest); });
    calls("OXController::isInitialized", [&] { (void)controller.isInitialized(); });
}

/// The ids that the removals by list name, made as the program starts: a list made in the call
/// would be the test's own allocation.
const struct {
    std::vector<std::string> pois{"north", "south"};
    std::vector<std::string> waves{"elm"};
    std::vector<std::string> masts{"mast"};
    std::vector<std::string> routes{"walk"};
    std::vector<std::string> lots{"lot"};
    std::vector<std::string> pads{"pads"};
    std::vector<std::string> fences{"fences"};
    std::vector<std::string> rails{"rails"};
    std::vector<std::string> holes{"holes"};
    std::vector<std::string> spots{"spots"};
} kTaken;

/// Takes away, through `calls`, all that `askOfTheMap`, `askMoreOfTheMap` and
/// `askTheRestOfTheMap` added, by every kind of removal and clearing that a host has: items one
/// by one and by lists, then what a layer, an animator or the dim screen holds, then the layers,
/// animators and styles themselves, as a host would before asking again.
void takeBackFromTheMap(maps::OrvexMap& map, Calls& calls) {
    const auto& labels = map.getLabelManager();
    if (const auto layer = labels ? labels->getLabelLayer("shops") : nullptr) {
        if (const auto poi = layer->getPoi("corner")) {
            calls("Poi::removeBadge", [&] { poi->removeBadge("dot"); });
            calls("Poi::removeAllBadge", [&] { poi->removeAllBadge(); });
        }
        calls("LabelLayer::hideAllPois", [&] { layer->hideAllPois(); });
        calls("LabelLayer::hideAllWaveTexts", [&] { layer->hideAllWaveTexts(); });
        calls("LabelLayer::removePoi", [&] { layer->removePoi("corner"); });
        calls("LabelLayer::removePois", [&] { layer->removePois(kTaken.pois); });
        calls("LabelLayer::removeWaveText", [&] { layer->removeWaveText("elm"); });
        calls("LabelLayer::removeWaveTexts", [&] { layer->removeWaveTexts(kTaken.waves); });
        calls("LabelLayer::clearAllItems", [&] { layer->clearAllItems(); });
    }
    if (labels) {
        if (const auto lod = labels->getLodLabelLayer("far")) {
            calls("LodLabelLayer::hideAllLodPois", [&] { lod->hideAllLodPois(); });
            calls("LodLabelLayer::removeLodPoi", [&] { lod->removeLodPoi("tower"); });
            calls("LodLabelLayer::removeLodPois", [&] { lod->removeLodPois(kTaken.masts); });
            calls("LodLabelLayer::clearAllItems", [&] { lod->clearAllItems(); });
        }
        if (const auto drop = labels->getPoiAnimator("drop")) {
            calls("PoiAnimator::clearAllPois", [&] { drop->clearAllPois(); });
        }
        calls("LabelManager::removeLabelLayer", [&] { labels->removeLabelLayer("shops"); });
        calls("LabelManager::removeLodLabelLayer", [&] { labels->removeLodLabelLayer("far"); });
        calls("LabelManager::removePoiAnimator", [&] { labels->removePoiAnimator("drop"); });
        calls("LabelManager::clearAllLabelLayers", [&] { labels->clearAllLabelLayers(); });
        calls("LabelManager::clearAllLodLabelLayers", [&] { labels->clearAllLodLabelLayers(); });
        calls("LabelManager::clearAllPoiAnimators", [&] { labels->clearAllPoiAnimators(); });
        calls("LabelManager::removePoiStyle", [&] { labels->removePoiStyle("red"); });
    }
    if (const auto& routes = map.getRouteManager()) {
        if (const auto way = routes->getRouteLayer("way")) {
            calls("RouteLayer::removeRoute", [&] { way->removeRoute("walk"); });
            calls("RouteLayer::removeRoutes", [&] { way->removeRoutes(kTaken.routes); });
            calls("RouteLayer::clearAllRoutes", [&] { way->clearAllRoutes(); });
        }
        calls("RouteManager::removeRouteLayer", [&] { routes->removeRouteLayer("way"); });
    }
    if (const auto& shapes = map.getShapeManager()) {
        if (const auto ripple = shapes->getShapeAnimator("ripple")) {
            calls("ShapeAnimator::clearAllShapes", [&] { ripple->clearAllShapes(); });
        }
        if (const auto areas = shapes->getShapeLayer("areas")) {
            calls("ShapeLayer::hideAllShapes", [&] { areas->hideAllShapes(); });
            calls("ShapeLayer::removeMapPolygonShape",
                  [&] { areas->removeMapPolygonShape("park"); });
            calls("ShapeLayer::removeMapPolygonShapes",
                  [&] { areas->removeMapPolygonShapes(kTaken.lots); });
            calls("ShapeLayer::removePolygonShape", [&] { areas->removePolygonShape("pad"); });
            calls("ShapeLayer::removePolygonShapes",
                  [&] { areas->removePolygonShapes(kTaken.pads); });
            calls("ShapeLayer::removeMapPolylineShape",
                  [&] { areas->removeMapPolylineShape("fence"); });
            calls("ShapeLayer::removeMapPolylineShapes",
                  [&] { areas->removeMapPolylineShapes(kTaken.fences); });
            calls("ShapeLayer::removePolylineShape", [&] { areas->removePolylineShape("rail"); });
            calls("ShapeLayer::removePolylineShapes",
                  [&] { areas->removePolylineShapes(kTaken.rails); });
            calls("ShapeLayer::clearAllShapes", [&] { areas->clearAllShapes(); });
        }
        calls("ShapeManager::removeShapeAnimator", [&] { shapes->removeShapeAnimator("ripple"); });
        calls("ShapeManager::clearAllShapeAnimators", [&] { shapes->clearAllShapeAnimators(); });
        calls("ShapeManager::removeShapeLayer", [&] { shapes->removeShapeLayer("areas"); });
    }
    if (const auto& dim = map.dimScreen()) {
        calls("DimScreen::removeHighlightMapPolygonShape",
              [&] { dim->removeHighlightMapPolygonShape("hole"); });
        calls("DimScreen::removeHighlightMapPolygonShapes",
              [&] { dim->removeHighlightMapPolygonShapes(kTaken.holes); });
        calls("DimScreen::removeHighlightPolygonShape",
              [&] { dim->removeHighlightPolygonShape("spot"); });
        calls("DimScreen::removeHighlightPolygonShapes",
              [&] { dim->removeHighlightPolygonShapes(kTaken.spots); });
        calls("DimScreen::clearAllHighlightShapes", [&] { dim->clearAllHighlightShapes(); });
        calls("DimScreen::removeShapeAnimator", [&] { dim->removeShapeAnimator("ripple"); });
        calls("DimScreen::clearAllShapeAnimators", [&] { dim->clearAllShapeAnimators(); });
        calls("DimScreen::setIsEnabled off", [&] { dim->setIsEnabled(false); });
    }
    if (const auto& gui = map.getGuiManager()) {
        const auto& sprites = gui->spriteGuiLayer();
        const auto& windows = gui->infoWindowLayer();
        calls("SpriteGuiLayer::removeSpriteGui by handle",
              [&] { sprites->removeSpriteGui(sprites->getSpriteGui("panel")); });
        calls("SpriteGuiLayer::removeSpriteGui", [&] { sprites->removeSpriteGui("panel"); });
        calls("SpriteGuiLayer::clear", [&] { sprites->clear(); });
        calls("InfoWindowLayer::removeInfoWindow by handle",
              [&] { windows->removeInfoWindow(windows->getInfoWindow("callout")); });
        calls("InfoWindowLayer::removeInfoWindow", [&] { windows->removeInfoWindow("callout"); });
        calls("InfoWindowLayer::clear", [&] { windows->clear(); });
        calls("GuiManager::removeInfoWindowAnimator",
              [&] { gui->removeInfoWindowAnimator("drop"); });
        calls("GuiManager::clearAllInfoWindowAnimators",
              [&] { gui->clearAllInfoWindowAnimators(); });
    }
}

/// How many tests each sweep of the engine's half of the host's calls is split into.
constexpr int kEngineCallShares = 4;

/// A host's calls on the views of a stage, and the values that they take, made anew before each
/// round of calls since some are moved in.
class HostCalls {
public:
    HostCalls(Stage& stage, const maps::MapviewInfo& town)
        : map(stage.host.controller.getView<maps::OrvexMap>("map")),
          pano(stage.host.controller.getView<maps::Wayscape>("pano")),
          _stage(stage),
          _town(town),
          _centre(town.defaultPosition()),
          _spot(stage.placeOf("101")) {
        askAnew();
    }

    /// All that the calls take, made anew, as for a map that holds none of it.
    void askAnew() {
        if (map) {
            _more.emplace(_centre, *map);
        }
        askAgain();
    }

    /// What the calls move in, made anew; the items that the host holds, such as its GUIs, stay.
    void askAgain() {
        if (map) {
            _asks.emplace(_centre, *map);
            _rest.emplace(_centre, *map, _town);
        }
        _controller.configs.clear();
        if (map) {
            _controller.configs.push_back(_town);
        }
        if (pano) {
            _controller.configs.push_back(maps::WayscapeInfo("pano", "orvex_wayscape"));
        }
    }

    /// Every call that adds, shows or changes, of the map, the panorama and the controller. The
    /// camera's callback counts in `calledBack`.
    void ask(int& calledBack) {
        if (map) {
            askOfTheMap(*map, *_asks);
            askMoreOfTheMap(*map, *_more, calls, calledBack);
            askTheRestOfTheMap(*map, *_rest, calls);
        }
        if (pano) {
            // The panorama is asked for its spot again, as a host does.
            askOfThePanorama(*pano, _spot, calls);
        }
        for (const auto& view :
             {std::shared_ptr<maps::ViewBase>(map), std::shared_ptr<maps::ViewBase>(pano)}) {
            if (view) {
                askOfTheController(_stage.host.controller, view->viewName(), _controller, calls);
            }
        }
    }

    /// Every removal and clearing of what `ask` added.
    void takeBack() {
        if (map) {
            takeBackFromTheMap(*map, calls);
        }
        if (pano) {
            calls("Wayscape::unlinkMapView", [&] { pano->unlinkMapView(); });
        }
    }

    Calls calls;
    const std::shared_ptr<maps::OrvexMap> map;
    const std::shared_ptr<maps::Wayscape> pano;

private:
    Stage& _stage;
    const maps::MapviewInfo& _town;
    const maps::MapPoint _centre;
    const maps::MapPoint _spot;
    std::optional<Asks> _asks;
    std::optional<MoreAsks> _more;
    std::optional<RestAsks> _rest;
    ControllerAsks _controller;
};

/// Memory that runs short in the engine's half of the host's calls: the commands that the calls
/// post, as the frame thread runs them, the builds that those commands ask of the processing
/// thread, and the completions of those builds, as the frame thread runs them. The N-th
/// allocation fails, and the `burst` - 1 after it, counted on the frame thread over the commands
/// and the completions together, and on the processing thread over its builds alone. All else,
/// the host's calls themselves and the frames' own work, runs with memory back.
///
/// The half is marked by commands of the sweep's own, which keep their place among the engine's:
/// `open` posts one before the host's calls and `close` one after them. The first opens the
/// processing thread's share before any build of the calls can reach it, which in turn opens the
/// completions' before any build of the calls can post its own. The second closes the commands'
/// share and waits, on the frame thread, until the processing thread has built all that they
/// asked for and closed its own share, so that the completions, and the marker that closes them,
/// are queued behind it and run in the same frame.
class EngineHalf {
public:
    EngineHalf(const EngineHalf&) = delete;
    EngineHalf& operator=(const EngineHalf&) = delete;

    /// Whether an allocation of the half has failed. Once `closed`, for any thread.
    static bool hasFailed() { return _failed; }

    /// Whether the completions' share has closed, and with it the half.
    static bool closed() { return _closed; }

    /// Marks the start of the half on `engine`, before the host's calls. UI thread.
    static void open(const std::shared_ptr<app::IAppEngine>& engine) {
        engine->invoke(base::command::MakeCommand([at = engine.get()] {
            (void)at->requestProcessing(
                [at] {
                    at->invoke(base::command::MakeCommand([] { _frameHeld.reset(); }));
                    _processing.emplace(_allowed, _burst);
                },
                {}, "the sweep's opening");
            _frame.emplace(_allowed, _burst);
        }));
    }

    /// Marks the end of the half's commands on `engine`, after the host's calls. UI thread.
    static void close(const std::shared_ptr<app::IAppEngine>& engine) {
        engine->invoke(base::command::MakeCommand([at = engine.get()] {
            _failed = _failed || FailingAllocation::hasFailed();
            _frameHeld.emplace();
            (void)at->requestProcessing(
                [at] {
                    _failed = _failed || FailingAllocation::hasFailed();
                    _processing.reset();
                    at->invoke(base::command::MakeCommand([] {
                        _frameHeld.reset();
                        _failed = _failed || FailingAllocation::hasFailed();
                        _frame.reset();
                        _closed = true;
                    }));
                    _processingClosed = true;
                },
                {}, "the sweep's closing");
            EXPECT_TRUE(waitUntil([] { return _processingClosed.load(); }))
                << "the processing thread never ended the builds of the host's calls";
        }));
    }

protected:
    EngineHalf(long allowed, long burst) {
        _allowed = allowed;
        _burst = burst;
        _failed = false;
        _closed = false;
        _processingClosed = false;
    }

    /// UI thread. The processing thread's share must have closed.
    ~EngineHalf() {
        _frameHeld.reset();
        _frame.reset();
    }

private:
    static inline long _allowed = -1;
    static inline long _burst = 1;
    static inline std::atomic<bool> _failed{false};
    static inline std::atomic<bool> _closed{false};
    static inline std::atomic<bool> _processingClosed{false};
    /// The frame thread's share, held back between the commands and the completions.
    static inline std::optional<FailingAllocation> _frame;
    static inline std::optional<FailingAllocation::Held> _frameHeld;
    /// The processing thread's share, made and ended on that thread.
    static inline std::optional<FailingAllocation> _processing;
};

/// The engine's half of the host's calls, with `Burst` allocations in a row failing from the N-th
/// on.
template <long Burst>
class FailingInTheEngine : public EngineHalf {
public:
    explicit FailingInTheEngine(long allowed) : EngineHalf(allowed, Burst) {}
};

/// Which half of the host's calls runs short: the host's own, on the UI thread, or the engine's.
enum class Half { Host, Engine };

template <long Burst, Half Short = Half::Host>
class HostCallsThatMemoryRunsShortFor : public LifecycleShortMemory {
protected:
    using Failing =
        std::conditional_t<Short == Half::Host, FailingFor<Burst>, FailingInTheEngine<Burst>>;

    /// What a sweep of `what` is called in its figures.
    static std::string sweepName(const char* what) {
        return std::string(Short == Half::Host ? "" : "the engine's half of the ") + what +
               (Burst == 1 ? ", one allocation" : ", for a while");
    }

    /// Makes `calls` with the half that runs short: the host's own as they are, or the engine's,
    /// which the next frame runs and completes.
    void shortOf(const std::function<void()>& calls) {
        if constexpr (Short == Half::Host) {
            calls();
        } else {
            const std::shared_ptr<app::IAppEngine> engine = stage->host.container->getEngine();
            EngineHalf::open(engine);
            calls();
            EngineHalf::close(engine);
            EXPECT_TRUE(application.runUntil(EngineHalf::closed))
                << "the engine's half of the host's calls never ended";
        }
    }

    /// Sweeps the host's calls on its views, with `Burst` allocations in a row failing from the
    /// N-th on, in the half that `Short` names: no exception reaches the host, and once memory is
    /// back, the same calls made again draw what they draw where memory never ran short: what could
    /// not be made was not kept as made.
    void sweepTheCalls() {
        startStage();
        // Either may be missing: the map, or the panorama, is there alone.
        const maps::MapviewInfo town = application.town("map");
        HostCalls host(*stage, town);
        // How often the camera's callbacks ran, of the calls with memory short and of those made
        // again.
        int movedShort = 0;
        int moved = 0;
        const auto takeBack = [&] {
            host.takeBack();
            stage->host.settle();
            host.askAnew();
        };
        host.ask(moved);
        const Picture asked = settled(*stage);
        EXPECT_EQ(host.calls.takeEscaped(), "");
        takeBack();
        EXPECT_EQ(host.calls.takeEscaped(), "");
        sweep<Failing>(
            sweepName("host calls").c_str(), [&] { shortOf([&] { host.ask(movedShort); }); },
            [&](long point) {
                EXPECT_EQ(host.calls.takeEscaped(), "") << "point " << point << " let these out";
                host.askAgain();
                moved = 0;
                host.ask(moved);
                EXPECT_LT(countDifferences(settled(*stage), asked), 200) << "point " << point;
                // The move made again calls back once: that of a move that was not sent does
                // not take its place.
                EXPECT_EQ(moved, host.map ? 1 : 0) << "point " << point;
                takeBack();
                EXPECT_EQ(host.calls.takeEscaped(), "") << "point " << point;
            });
    }

    /// Sweeps every removal and clearing of all that the host's calls added, with `Burst`
    /// allocations in a row failing from the N-th on, in the half that `Short` names: no exception
    /// reaches the host, and what could not be taken away is kept where it was, so that the same
    /// removals made again once memory is back leave the map as it was before anything was added,
    /// and the same additions then draw it whole again.
    void sweepTheRemovals() {
        startStage();
        const Picture bare = settled(*stage);
        const maps::MapviewInfo town = application.town("map");
        HostCalls host(*stage, town);
        int moved = 0;
        const auto askAgain = [&] {
            host.askAnew();
            host.ask(moved);
            return settled(*stage);
        };
        const Picture asked = askAgain();
        EXPECT_EQ(host.calls.takeEscaped(), "");
        sweep<Failing>(
            sweepName("host removals").c_str(), [&] { shortOf([&] { host.takeBack(); }); },
            [&](long point) {
                EXPECT_EQ(host.calls.takeEscaped(), "") << "point " << point << " let these out";
                host.takeBack();
                EXPECT_LT(countDifferences(settled(*stage), bare), 200) << "point " << point;
                EXPECT_LT(countDifferences(askAgain(), asked), 200) << "point " << point;
                EXPECT_EQ(host.calls.takeEscaped(), "") << "point " << point;
            });
    }
};

using OneHostCallThatMemoryRunsShortFor = HostCallsThatMemoryRunsShortFor<1>;

TEST_P(OneHostCallThatMemoryRunsShortFor, AnswersAsItsHeaderSaysAndTheNextCallsDrawTheMapWhole) {
    sweepTheCalls();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, OneHostCallThatMemoryRunsShortFor,
                         testing::ValuesIn(pointsOf(kHostCallShares)), testNameOf);

using HostCallsThatMemoryRunsShortForAWhile = HostCallsThatMemoryRunsShortFor<kBurst>;

TEST_P(HostCallsThatMemoryRunsShortForAWhile, AnswerAsTheirHeadersSayAndTheNextDrawTheMapWhole) {
    sweepTheCalls();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, HostCallsThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(pointsOf(kHostCallShares)), testNameOf);

using OneHostRemovalThatMemoryRunsShortFor = HostCallsThatMemoryRunsShortFor<1>;

TEST_P(OneHostRemovalThatMemoryRunsShortFor, KeepsWhatItCouldNotTakeAwayToBeTakenAwayAgain) {
    sweepTheRemovals();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, OneHostRemovalThatMemoryRunsShortFor,
                         testing::ValuesIn(pointsOf(kHostCallShares, {Views::Map, Views::Both})),
                         testNameOf);

using HostRemovalsThatMemoryRunsShortForAWhile = HostCallsThatMemoryRunsShortFor<kBurst>;

TEST_P(HostRemovalsThatMemoryRunsShortForAWhile, KeepWhatTheyCouldNotTakeAwayToBeTakenAwayAgain) {
    sweepTheRemovals();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, HostRemovalsThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(pointsOf(kHostCallShares, {Views::Map, Views::Both})),
                         testNameOf);

using OneEngineCallThatMemoryRunsShortFor = HostCallsThatMemoryRunsShortFor<1, Half::Engine>;

TEST_P(OneEngineCallThatMemoryRunsShortFor, AnswersAsItsHeaderSaysAndTheNextCallsDrawTheMapWhole) {
    sweepTheCalls();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, OneEngineCallThatMemoryRunsShortFor,
                         testing::ValuesIn(pointsOf(kEngineCallShares)), testNameOf);

using EngineCallsThatMemoryRunsShortForAWhile =
    HostCallsThatMemoryRunsShortFor<kBurst, Half::Engine>;

TEST_P(EngineCallsThatMemoryRunsShortForAWhile, AnswerAsTheirHeadersSayAndTheNextDrawTheMapWhole) {
    sweepTheCalls();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, EngineCallsThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(pointsOf(kEngineCallShares)), testNameOf);

using OneEngineRemovalThatMemoryRunsShortFor = HostCallsThatMemoryRunsShortFor<1, Half::Engine>;

TEST_P(OneEngineRemovalThatMemoryRunsShortFor, KeepsWhatItCouldNotTakeAwayToBeTakenAwayAgain) {
    sweepTheRemovals();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, OneEngineRemovalThatMemoryRunsShortFor,
                         testing::ValuesIn(pointsOf(kEngineCallShares, {Views::Map, Views::Both})),
                         testNameOf);

using EngineRemovalsThatMemoryRunsShortForAWhile =
    HostCallsThatMemoryRunsShortFor<kBurst, Half::Engine>;

TEST_P(EngineRemovalsThatMemoryRunsShortForAWhile, KeepWhatTheyCouldNotTakeAwayToBeTakenAwayAgain) {
    sweepTheRemovals();
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, EngineRemovalsThatMemoryRunsShortForAWhile,
                         testing::ValuesIn(pointsOf(kEngineCallShares, {Views::Map, Views::Both})),
                         testNameOf);

/// How many tests each sweep of the engine's half of a resize is split into.
constexpr int kResizeShares = 4;

template <long Burst>
class TheEnginesHalfOfAResize : public LifecycleShortMemory {
protected:
    /// Sweeps the engine's half of the change of a view's rectangle to `to` and, memory back, to
    /// `from`: everything that the engine's threads and its frames do for it, until the view
    /// comes to rest, with memory short from the N-th allocation on for a while. The view is the
    /// map, or with a panorama the panorama. The map shows labels, POIs, a LOD layer, wave texts,
    /// the GUI, an info window, a route and shapes, between margins; the panorama its picture
    /// with its arrows, road names and markers. No exception reaches the host; once memory is
    /// back, frames alone draw the view at `to` as a run that never ran short does, with the
    /// view of that size, and the host's resize to `from` then draws it as before.
    void sweepTheResize(const char* what, const maps::Rect& from, const maps::Rect& to) {
        {
            // So that the processing thread, the labels' side task and the rest are the engine's.
            const FailingThreads::Marking marking;
            startStage();
        }
        const maps::MapviewInfo town = application.town("map");
        HostCalls host(*stage, town);
        int moved = 0;
        host.ask(moved);
        EXPECT_EQ(host.calls.takeEscaped(), "");
        const std::shared_ptr<maps::ViewBase> view =
            views() == Views::Map ? std::shared_ptr<maps::ViewBase>(host.map)
                                  : std::shared_ptr<maps::ViewBase>(host.pano);
        ASSERT_TRUE(view);
        if (host.map) {
            host.map->setMargins({.top = 20, .left = 10, .bottom = 30, .right = 40});
        }
        const std::shared_ptr<app::IAppEngine> engine = stage->host.container->getEngine();
        const auto viewSize = [&] {
            const auto rendered = engine->getRenderView(view->viewName());
            const auto area =
                rendered ? rendered->getViewport().getRectangle() : base::toolkit::RectangleI{};
            return std::pair(area.width, area.height);
        };
        const auto sizeOf = [](const maps::Rect& rect) {
            return std::pair(static_cast<std::int32_t>(rect.width),
                             static_cast<std::int32_t>(rect.height));
        };
        const auto resized = [&](const maps::Rect& rect) {
            view->setViewRect(rect);
            return settled(*stage);
        };
        // What a run that never ran short draws at each size.
        const Picture before = resized(from);
        const Picture after = resized(to);
        EXPECT_LT(countDifferences(resized(from), before), 200);
        // Once memory is back, what failed for want of it is asked for again, at the longest a
        // minute later.
        const auto unlike = [&](const Picture& wanted) {
            constexpr std::chrono::seconds kLongestWait{61};
            constexpr std::chrono::seconds kStep{1};
            int differences = countDifferences(settled(*stage), wanted);
            for (std::chrono::seconds waited{0}; differences >= 200 && waited < kLongestWait;
                 waited += kStep) {
                application.frame(kStep);
                differences = countDifferences(settled(*stage), wanted);
            }
            return differences;
        };
        const FailingInTheEngineThreads::Frames frames(*engine);
        const std::string name = std::string("the engine's half of a resize ") + what +
                                 (Burst == 1 ? ", one allocation" : ", for a while");
        sweep<FailingInTheEngineFor<Burst>>(
            name.c_str(),
            [&] {
                view->setViewRect(to);
                (void)application.comeToRest(*stage->host.container, kGenerousDeadline);
            },
            [&](long point) {
                EXPECT_EQ(view->viewRect(), to) << "point " << point;
                EXPECT_LT(unlike(after), 200) << "point " << point;
                EXPECT_EQ(viewSize(), sizeOf(to)) << "point " << point;
                EXPECT_LT(countDifferences(resized(from), before), 200) << "point " << point;
                EXPECT_EQ(viewSize(), sizeOf(from)) << "point " << point;
            });
        EXPECT_EQ(host.calls.takeEscaped(), "");
    }

    const maps::Rect whole{0, 0, 320, 240};
    const maps::Rect smaller{20, 10, 200, 160};
};

using OneEngineAllocationOfAResize = TheEnginesHalfOfAResize<1>;

TEST_P(OneEngineAllocationOfAResize, ToASmallerRectangleDrawsItWholeOnceMemoryIsBack) {
    sweepTheResize("to a smaller rectangle", whole, smaller);
}

TEST_P(OneEngineAllocationOfAResize, BackToTheWholeContainerDrawsItWholeOnceMemoryIsBack) {
    sweepTheResize("back to the whole container", smaller, whole);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, OneEngineAllocationOfAResize,
                         testing::ValuesIn(pointsOf(kResizeShares, {Views::Map, Views::Panorama})),
                         testNameOf);

using EngineAllocationsOfAResizeForAWhile = TheEnginesHalfOfAResize<kBurst>;

TEST_P(EngineAllocationsOfAResizeForAWhile, ToASmallerRectangleDrawsItWholeOnceMemoryIsBack) {
    sweepTheResize("to a smaller rectangle", whole, smaller);
}

TEST_P(EngineAllocationsOfAResizeForAWhile, BackToTheWholeContainerDrawsItWholeOnceMemoryIsBack) {
    sweepTheResize("back to the whole container", smaller, whole);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, EngineAllocationsOfAResizeForAWhile,
                         testing::ValuesIn(pointsOf(kResizeShares, {Views::Map, Views::Panorama})),
                         testNameOf);

// How many tests each sweep of the engine's half of a start, a stop, a restart and a teardown is
// split into.
constexpr int kEngineStartShares = 2;
constexpr int kEngineBothStartShares = 4;
constexpr int kEngineStopShares = 1;
// A restart of the engine's half is the views' whole load: every `kEngineRestartStride`-th point,
// and where memory stays short for a while, bursts that overlap, so that each allocation still
// fails in one.
constexpr long kEngineRestartStride = 128;
constexpr long kEngineBurstRestartStride = kBurst / 2;
constexpr int kEngineRestartShares = 6;
constexpr int kEngineBurstRestartShares = 4;
// Both views side by side make some 217,000 allocations in a restart, the map alone 121,000.
constexpr int kEngineBothRestartShares = 16;
constexpr int kEngineBothBurstRestartShares = 14;
constexpr int kEngineTeardownShares = 1;

/// The sweeps of the engine's half of the lifecycle: all that the engine's threads do for a start,
/// a stop, a restart or a teardown, and the frames after a start until the engine rests, with
/// memory short from the N-th of their allocations on, counted together. The threads that the
/// stages start while a sweep lives are the engine's.
class TheEnginesHalfOfTheLifecycle : public LifecycleShortMemory {
protected:
    const FailingThreads::Marking marking;
};

using AStartThatTheEngineRunsOutOfMemoryFor = TheEnginesHalfOfTheLifecycle;

TEST_P(AStartThatTheEngineRunsOutOfMemoryFor, SaysSoAndLeavesAnEngineThatStartsAgain) {
    sweepStart<FailingInTheEngineFor<1>>("the engine's half of a start");
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStartThatTheEngineRunsOutOfMemoryFor,
                         testing::ValuesIn(additionPoints(kEngineStartShares,
                                                          kEngineBothStartShares)),
                         testNameOf);

using AStartThatTheEngineRunsShortOfMemoryForAWhile = TheEnginesHalfOfTheLifecycle;

TEST_P(AStartThatTheEngineRunsShortOfMemoryForAWhile, SaysSoAndLeavesAnEngineThatStartsAgain) {
    sweepStart<FailingInTheEngineFor<kBurst>>("the engine's half of a start, for a while",
                                              kBurstStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStartThatTheEngineRunsShortOfMemoryForAWhile,
                         testing::ValuesIn(pointsOf(kEngineStartShares)), testNameOf);

using AStopThatTheEngineRunsOutOfMemoryFor = TheEnginesHalfOfTheLifecycle;

TEST_P(AStopThatTheEngineRunsOutOfMemoryFor, ReleasesEveryViewAndTheEngineStartsAgain) {
    sweepStarted<FailingInTheEngineFor<1>>(
        "the engine's half of a stop", [&] { stage->stop(); },
        [&] { EXPECT_FALSE(stage->host.controller.engineStarted()); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStopThatTheEngineRunsOutOfMemoryFor,
                         testing::ValuesIn(pointsOf(kEngineStopShares)), testNameOf);

using AStopThatTheEngineRunsShortOfMemoryForAWhile = TheEnginesHalfOfTheLifecycle;

TEST_P(AStopThatTheEngineRunsShortOfMemoryForAWhile, ReleasesEveryViewAndTheEngineStartsAgain) {
    sweepStarted<FailingInTheEngineFor<kBurst>>(
        "the engine's half of a stop, for a while", [&] { stage->stop(); },
        [&] { EXPECT_FALSE(stage->host.controller.engineStarted()); });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStopThatTheEngineRunsShortOfMemoryForAWhile,
                         testing::ValuesIn(pointsOf(kEngineStopShares)), testNameOf);

using ARestartThatTheEngineRunsOutOfMemoryFor = TheEnginesHalfOfTheLifecycle;

TEST_P(ARestartThatTheEngineRunsOutOfMemoryFor, SaysSoAndTheNextStartDrawsTheViewsWhole) {
    sweepRestart<FailingInTheEngineFor<1>>("the engine's half of a restart", kEngineRestartStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ARestartThatTheEngineRunsOutOfMemoryFor,
                         testing::ValuesIn(additionPoints(kEngineRestartShares,
                                                          kEngineBothRestartShares)),
                         testNameOf);

using ARestartThatTheEngineRunsShortOfMemoryForAWhile = TheEnginesHalfOfTheLifecycle;

TEST_P(ARestartThatTheEngineRunsShortOfMemoryForAWhile, SaysSoAndTheNextStartDrawsTheViewsWhole) {
    sweepRestart<FailingInTheEngineFor<kBurst>>("the engine's half of a restart, for a while",
                                                kEngineBurstRestartStride);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ARestartThatTheEngineRunsShortOfMemoryForAWhile,
                         testing::ValuesIn(additionPoints(kEngineBurstRestartShares,
                                                          kEngineBothBurstRestartShares)),
                         testNameOf);

using ATeardownThatTheEngineRunsOutOfMemoryFor = TheEnginesHalfOfTheLifecycle;

TEST_P(ATeardownThatTheEngineRunsOutOfMemoryFor, EndsNothing) {
    sweepStarted<FailingInTheEngineFor<1>>(
        "the engine's half of a teardown", [&] { stage.reset(); },
        [&] {
            stage.reset();
            stage.emplace(application, views());
        });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ATeardownThatTheEngineRunsOutOfMemoryFor,
                         testing::ValuesIn(pointsOf(kEngineTeardownShares)), testNameOf);

using ATeardownThatTheEngineRunsShortOfMemoryForAWhile = TheEnginesHalfOfTheLifecycle;

TEST_P(ATeardownThatTheEngineRunsShortOfMemoryForAWhile, EndsNothing) {
    sweepStarted<FailingInTheEngineFor<kBurst>>(
        "the engine's half of a teardown, for a while", [&] { stage.reset(); },
        [&] {
            stage.reset();
            stage.emplace(application, views());
        });
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, ATeardownThatTheEngineRunsShortOfMemoryForAWhile,
                         testing::ValuesIn(pointsOf(kEngineTeardownShares)), testNameOf);

using AMapThatMemoryRunsShortForAtRandom = LifecycleShortMemory;

/// The random runs' seeds: four times the first sixteen, as many as it took to meet a build that
/// outlived its owner.
constexpr std::uint64_t kRandomRunSeeds = 4 * kRandomSeeds;

/// One in 50 of the UI thread's allocations fails at random, from a seed, while the host makes its
/// calls, the frames draw what they asked for, the host takes it all away again, and the engine is
/// stopped: nothing reaches the host, and once memory is back the engine starts again, and the same
/// calls draw the views whole.
TEST_P(AMapThatMemoryRunsShortForAtRandom, EndsNothingAndDrawsWholeOnceMemoryIsBack) {
    startStage();
    const maps::MapviewInfo town = application.town("map");
    int moved = 0;
    Picture asked;
    {
        HostCalls host(*stage, town);
        ASSERT_TRUE(host.map || views() == Views::Panorama);
        host.ask(moved);
        asked = settled(*stage);
        EXPECT_EQ(host.calls.takeEscaped(), "");
    }
    stage->stop();
    const Share& share = GetParam().share;
    int failures = 0;
    for (std::uint64_t seed = 1 + static_cast<std::uint64_t>(share.index); seed <= kRandomRunSeeds;
         seed += static_cast<std::uint64_t>(share.count)) {
        expectSound(*stage, static_cast<long>(seed));
        std::string escaped;
        {
            HostCalls host(*stage, town);
            {
                const FailingAtRandom failing(kOneIn, seed);
                try {
                    host.ask(moved);
                    for (int frame = 0; frame < kRandomFrames; ++frame) {
                        application.frame();
                    }
                    host.takeBack();
                    for (int frame = 0; frame < kRandomFrames; ++frame) {
                        application.frame();
                    }
                    stage->stop();
                } catch (const std::exception& error) {
                    ADD_FAILURE() << "seed " << seed << ": " << error.what() << " left the call";
                }
                failures += FailingAtRandom::hasFailed();
            }
            escaped = host.calls.takeEscaped();
        }
        EXPECT_EQ(escaped, "") << "seed " << seed << " let these out";
        stage->stop();
        expectSound(*stage, static_cast<long>(seed));
        HostCalls host(*stage, town);
        host.ask(moved);
        EXPECT_LT(countDifferences(settled(*stage), asked), 200) << "seed " << seed;
        EXPECT_EQ(host.calls.takeEscaped(), "") << "seed " << seed;
        stage->stop();
    }
    std::printf("at random, %s, share %d of %d: %d runs that ran short\n", nameOf(views()).c_str(),
                share.index + 1, share.count, failures);
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AMapThatMemoryRunsShortForAtRandom,
                         testing::ValuesIn(pointsOf(kRandomShares)), testNameOf);

using TheEnginesThreadsThatMemoryRunsShortForAtRandom = LifecycleShortMemory;

/// The allocations of the engine's own threads fail at random in bursts while the engine starts,
/// its views are added and load, cold from the service or warm from the disk cache, and while it
/// stops: nothing ends the program or reaches the host, every view that was added is drawn whole
/// once memory is back without the host's doing anything, and the engine starts again and draws
/// them whole.
TEST_P(TheEnginesThreadsThatMemoryRunsShortForAtRandom, EndNothingAndTheViewsComeWhole) {
    const FailingThreads::Marking marking;
    const Share& share = GetParam().share;
    long failures = 0;
    long allocations = 0;
    // The longest stop while the threads ran short, for the record: a stop waits for no worker.
    std::chrono::duration<double> longestStop{0};
    // The first run finds the disk cache that the picture to match filled; each run after one
    // that found it filled finds it empty.
    bool cold = false;
    for (std::uint64_t seed = 1 + static_cast<std::uint64_t>(share.index); seed <= kThreadSeeds;
         seed += static_cast<std::uint64_t>(share.count)) {
        stage.emplace(application, views());
        bool added = false;
        {
            const FailingThreads failing(kThreadOneIn, kThreadBurst, seed);
            try {
                stage->start();
                added = stage->addViews();
                // Whether they come to rest while memory is short is not the question.
                (void)application.comeToRest(*stage->host.container, kThreadLoading);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "seed " << seed << ": " << error.what() << " left the call";
            }
            failures += FailingThreads::failures();
            allocations += FailingThreads::allocations();
        }
        EXPECT_TRUE(stage->host.controller.engineStarted()) << "seed " << seed;
        if (!added) {
            // The host heard that a view could not be made, and makes it again.
            stage->removeViews();
            EXPECT_TRUE(stage->addViews()) << "seed " << seed;
        }
        EXPECT_LT(differencesOnceAskedAgain(*stage), 200) << "seed " << seed;
        if (!cold) {
            // So that the next run asks the service.
            stage->host.controller.clearDiskCache();
            stage->host.settle();
        }
        cold = !cold;
        {
            const FailingThreads failing(kThreadOneIn, kThreadBurst, seed);
            const auto began = std::chrono::steady_clock::now();
            stage->stop();
            longestStop = std::max<std::chrono::duration<double>>(
                longestStop, std::chrono::steady_clock::now() - began);
            failures += FailingThreads::failures();
            allocations += FailingThreads::allocations();
        }
        EXPECT_FALSE(stage->host.controller.engineStarted()) << "seed " << seed;
        expectSound(*stage, static_cast<long>(seed));
        stage.reset();
    }
    std::printf(
        "the engine's threads at random, %s, share %d of %d: %ld of %ld allocations failed, the "
        "longest stop %.2f s\n",
        nameOf(views()).c_str(), share.index + 1, share.count, failures, allocations,
        longestStop.count());
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, TheEnginesThreadsThatMemoryRunsShortForAtRandom,
                         testing::ValuesIn(pointsOf(kThreadShares)), testNameOf);

using AStartWhoseThreadCannotBeMade = LifecycleShortMemory;

/// As the system refuses a thread (`std::system_error` from the thread's making), in the start or
/// in the views' addition, which make the engine's workers and each view's network threads.
TEST_P(AStartWhoseThreadCannotBeMade, SaysSoAndLeavesAnEngineThatStartsAgain) {
    stage.emplace(application, views());
    const Figures figures = sweep<FailingThreadStart>(
        "thread start",
        [&] {
            stage->start();
            stage->addViews();
        },
        [&](long point) {
            EXPECT_EQ(stage->started, stage->host.controller.engineStarted()) << "point " << point;
            stage->stop();
            EXPECT_FALSE(stage->host.controller.engineStarted()) << "point " << point;
            expectSound(*stage, point);
            stage.reset();
            stage.emplace(application, views());
        });
    // The start makes threads of its own, and each was refused in turn.
    EXPECT_GT(figures.points, 0);
}

INSTANTIATE_TEST_SUITE_P(LifecycleShortMemory, AStartWhoseThreadCannotBeMade,
                         testing::ValuesIn(pointsOf(1)), testNameOf);

}  // namespace
}  // namespace orvex::test

/// Every thread that the program starts, with the one that `FailingThreadStart` names refused.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*run)(void*), void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (orvex::test::FailingThreadStart::failsNow()) {
        return EAGAIN;
    }
    if (!orvex::test::FailingThreads::marksNewThreads() || orvex::test::IsTheDrivers()) {
        return create(thread, attributes, run, argument);
    }
    // The engine's: the thread marks itself before it runs.
    struct Start {
        void* (*run)(void*);
        void* argument;
    };
    auto* start = static_cast<Start*>(std::malloc(sizeof(Start)));
    if (!start) {
        return EAGAIN;
    }
    *start = {run, argument};
    const int result = create(
        thread, attributes,
        [](void* begun) -> void* {
            const Start what = *static_cast<Start*>(begun);
            std::free(begun);
            orvex::test::FailingThreads::markThisThread();
            return what.run(what.argument);
        },
        start);
    if (result != 0) {
        std::free(start);
    }
    return result;
}
