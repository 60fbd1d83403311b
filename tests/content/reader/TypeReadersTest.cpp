/*
 * Drives type readers through a content manager over in-memory assets, to check what a read
 * answers and where its steps run. Decoding goes to the manager's worker, and the answer reaches
 * the callback when the test pumps the manager; between the two a test can cancel the read, drop
 * the reader or hold the worker. A read that fails or is cancelled still answers, with the null
 * data of its reader. The small readers defined first record what happens to them in shared state,
 * which the tests look at afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/command/Command.h"
#include "base/command/WorkStop.h"
#include "content/reader/ImageTypeReaderToImageData.h"
#include "content/reader/ReaderFactory.h"
#include "support/base/LogCapture.h"
#include "support/content/Assets.h"
#include "support/content/Loading.h"

namespace orvex::content::reader {
namespace {

using image::PixelFormat;

/// Makes the width of an image into text, by way of the image reader.
class WidthReader : public TypeReaderBase {
public:
    WidthReader() : TypeReaderBase("width") {}

    // The inner reader does the decoding, so it needs the manager as well.
    void setContentManager(IContentManager* manager) override {
        TypeReaderBase::setContentManager(manager);
        _images->setContentManager(manager);
    }

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override {
        // The lambda is the last step, run on the image that the inner reader made. A width of 13
        // makes it throw, so that a test can tell a failure of this step from one of the decoding.
        _readThrough(*_images, bytes, command, std::move(callback), [this](const auto& result) {
            ++*conversions;
            const unsigned width = static_cast<image::ImageData&>(*result).getWidth();
            return width == 13 ? throw std::runtime_error("unlucky")
                               : ByteArray::CopyOf(std::to_string(width));
        });
    }

    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

    // Shared, so that a test can keep the count after it has let go of the reader.
    const std::shared_ptr<int> conversions = std::make_shared<int>(0);

private:
    std::shared_ptr<ITypeReader> _images =
        std::make_shared<ImageTypeReaderToImageData>(false, "image");
    std::shared_ptr<ByteArray> _nullData = ByteArray::CopyOf("null");
};

/// Sees, in the middle of its decoding, whether its work is stopped before and after its request is
/// cancelled, and once more when the decoding is over.
class StoppingReader : public TypeReaderBase {
public:
    StoppingReader() : TypeReaderBase("stopping") {}

    void read(const std::shared_ptr<ByteArray>&, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override {
        _readOnWorker(
            command, std::move(callback),
            [seen = seen, command] {
                seen->push_back(base::command::isWorkStopped());
                command->cancel();
                seen->push_back(base::command::isWorkStopped());
            },
            [] { return ByteArray::CopyOf("done"); });
    }

    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

    /// Written by the worker before the answer is queued.
    const std::shared_ptr<std::vector<bool>> seen = std::make_shared<std::vector<bool>>();

private:
    std::shared_ptr<ByteArray> _nullData = ByteArray::CopyOf("null");
};

/// Where the leftover of a read was let go, and what the one worker had run before.
struct Release {
    std::atomic<bool> done = false;
    std::thread::id thread;
    std::atomic<int> workRunBefore = -1;
};

/// The work that the worker has run, counted by the work itself.
std::atomic<int> workRun = 0;

/// Tells `release` on which thread it is destroyed; a moved-from one tells nothing.
class Leftover {
public:
    explicit Leftover(std::shared_ptr<Release> release) : _release(std::move(release)) {}
    // Moving a shared_ptr leaves the source empty, so of the objects that a leftover passes
    // through, just the last one reports. Declaring the move also rules out copies, which would
    // report more than once.
    Leftover(Leftover&&) = default;
    ~Leftover() {
        if (_release) {
            _release->thread = std::this_thread::get_id();
            _release->workRunBefore = workRun.load();
            _release->done = true;
        }
    }

private:
    std::shared_ptr<Release> _release;
};

/// Answers with its bytes, and leaves a leftover for a worker to let go of.
class LeftoverReader : public TypeReaderBase {
public:
    LeftoverReader() : TypeReaderBase("leftover") {}

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override {
        // The first step runs on the worker. The second makes the answer and hands over the
        // leftover; it must not need the worker, since a test below waits for the answer while the
        // worker is held.
        _readOnWorker(
            command, std::move(callback), [decoded = decoded] { *decoded = true; },
            [this, bytes] {
                _releaseOnWorker(Leftover(release));
                return bytes;
            });
    }

    std::shared_ptr<IObject> getNullData() const override { return nullptr; }

    // Hides the inherited release() method, so `reader->release` on this type is the record and
    // not a call.
    const std::shared_ptr<Release> release = std::make_shared<Release>();
    const std::shared_ptr<std::atomic<bool>> decoded = std::make_shared<std::atomic<bool>>(false);
};

class TypeReaders : public testing::Test {
protected:
    TypeReaders() { manager->initialize(); }

    std::shared_ptr<IObject> read(const std::shared_ptr<ITypeReader>& reader,
                                  std::string_view bytes) {
        reader->setContentManager(manager.get());
        return test::readAndWait(*manager, *reader, bytes);
    }

    /// Holds the manager's one worker busy, once it runs, until the promise answered is set.
    std::promise<void> holdTheWorker() {
        const auto running = std::make_shared<std::promise<void>>();
        std::future<void> isRunning = running->get_future();
        std::promise<void> go;
        // The promise sits behind a shared_ptr and the future is a shared one, which keeps the
        // lambda copyable; a plain promise or future can only be moved.
        manager->requestProcessing(
            [running, busy = go.get_future().share()] {
                running->set_value();
                busy.wait();
            },
            nullptr, base::invoke::Priority::High);
        // Without this wait the caller could queue more work while the worker is still free or
        // busy with something earlier.
        isRunning.wait();
        return go;
    }

    static std::string png(unsigned width, PixelFormat format = PixelFormat::RGBA) {
        return test::makePng(width, 64, format, 0x336699FF);
    }

    std::shared_ptr<IContentManager> manager =
        factory::CreateAsyncContentManager({}, test::makeMemoryAssets());
};

TEST_F(TypeReaders, BodiesBelowTheMinimumAreNullData) {
    const struct {
        std::shared_ptr<ITypeReader> reader;
        std::string start;
        std::size_t minimum;
    } cases[] = {
        {factory::ReaderFactory::CreateReaderToByteArray(), "", 1},
        {factory::ReaderFactory::CreateFontTypeReader("font"), "OTTO", 1001},
    };
    // The length must not be below that of `start`, or the subtraction would wrap around. For the
    // font, 1000 bytes are OTTO and 996 fillers and are refused; 1001 are accepted.
    for (const auto& [reader, start, minimum] : cases) {
        const auto body = [&start](std::size_t length) {
            return start + std::string(length - start.size(), 'x');
        };
        // Compares pointers, not contents: the answer must be the very object that the reader
        // gives as its null data.
        EXPECT_EQ(read(reader, body(minimum - 1)), reader->getNullData());
        EXPECT_EQ(test::textOf(read(reader, body(minimum))).size(), minimum);
    }
}

TEST_F(TypeReaders, AFontBodyMustBeginAsAFontFileDoes) {
    // An error page in place of the font is no font, however long.
    const auto reader = factory::ReaderFactory::CreateFontTypeReader("font");
    // Well above the 1001 bytes that a font needs, so a refusal here is due to the first bytes and
    // not to the length.
    const std::string rest(2000, 'x');
    EXPECT_EQ(read(reader, "<html><body>Sign in to go on</body></html>" + rest),
              reader->getNullData());
    EXPECT_EQ(read(reader, "OTT" + rest), reader->getNullData());
    // The first tag holds zero bytes, so its length is given; without it the string would end at
    // the first zero and be empty.
    for (const std::string& tag : {std::string("\0\1\0\0", 4), std::string("OTTO"),
                                   std::string("true"), std::string("ttcf"), std::string("wOFF")}) {
        EXPECT_EQ(test::textOf(read(reader, tag + rest)).size(), tag.size() + rest.size()) << tag;
    }
}

// Packing takes colour pixels to 16 bits, RGBA to RGBA4444 and RGB to RGB565. Gray stays as it is
// even when packing is asked for.
TEST_F(TypeReaders, ColourImagesArePackedOnRequest) {
    const struct {
        bool pack;
        PixelFormat encoded, delivered;
    } cases[] = {
        {false, PixelFormat::RGBA, PixelFormat::RGBA},
        {true, PixelFormat::RGBA, PixelFormat::RGBA4444},
        {true, PixelFormat::RGB, PixelFormat::RGB565},
        {true, PixelFormat::Gray, PixelFormat::Gray},
    };
    for (const auto& c : cases) {
        const auto bitmap = std::dynamic_pointer_cast<image::ImageData>(
            read(std::make_shared<ImageTypeReaderToImageData>(c.pack, "image"), png(5, c.encoded)));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getWidth(), 5u);
        EXPECT_EQ(bitmap->getPixelFormat(), c.delivered);
    }
}

TEST_F(TypeReaders, DamagedImagesAreNullData) {
    const auto reader = std::make_shared<ImageTypeReaderToImageData>(true, "image");
    const std::string whole = png(64);
    // Nothing at all, text that is no image, and a real image that breaks off halfway: the last
    // starts out right, so its beginning alone does not give it away.
    for (const std::string& bytes : {std::string(), std::string("<html>Not found</html>"),
                                     whole.substr(0, whole.size() / 2)}) {
        EXPECT_EQ(read(reader, bytes), reader->getNullData()) << bytes.size();
    }
}

TEST_F(TypeReaders, APictureLongerThanItsKindMayBeIsRefusedFromItsHeader) {
    test::LogCapture log;
    const std::string wide = test::makePng(kMaxRasterTileSide + 1, 1, PixelFormat::RGB, 0x336699FF);
    const auto tiles =
        std::make_shared<ImageTypeReaderToImageData>(true, "image", PictureKind::RasterTile);
    EXPECT_EQ(read(tiles, wide), tiles->getNullData());
    EXPECT_EQ(log.count("a raster tile of 1537 x 1 is longer than the 1536 a side that it may be"),
              1u);
    // Just one error in the log: the refusal is not followed by a second complaint about the same
    // picture.
    EXPECT_EQ(log.count("[E]"), 1u);

    // The same bytes are accepted as a panorama, so it was the limit for raster tiles that refused
    // them and not a fault in the picture.
    const auto panoramas =
        std::make_shared<ImageTypeReaderToImageData>(true, "image", PictureKind::PanoramaPicture);
    const auto bitmap = std::dynamic_pointer_cast<image::ImageData>(read(panoramas, wide));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getWidth(), kMaxRasterTileSide + 1);
}

TEST_F(TypeReaders, APictureThatFindsNoRoomAmongThePicturesIsRefusedUntilRoomIsMade) {
    // 5 x 64 in RGBA: its bitmap, its packed copy and its texture take 1,280 + 640 + 640 bytes.
    constexpr std::uint64_t kTakes = 2560;
    image::PictureMemory& memory = image::PictureMemory::process();
    const std::uint64_t before = memory.held();
    // Leaves 2559 bytes free, one fewer than the picture takes. What is held already is
    // subtracted, since the memory is counted for the whole process.
    auto others = std::optional(memory.hold(memory.budget() - before - kTakes + 1));
    const auto reader = std::make_shared<ImageTypeReaderToImageData>(true, "image");
    test::LogCapture log;
    EXPECT_EQ(read(reader, png(5)), reader->getNullData());
    EXPECT_EQ(log.count("a raster tile of 5 x 64 would take the pictures past the 536870912 bytes "
                        "that they may take together, and is not decoded"),
              1u);
    // The refused read has left nothing behind in the count.
    EXPECT_EQ(memory.held(), memory.budget() - kTakes + 1);

    // Now exactly 2560 bytes are free. The new hold is made before the old one is replaced, so for
    // a moment the two together count past the budget.
    others = memory.hold(memory.budget() - before - kTakes);
    auto bitmap = read(reader, png(5));
    ASSERT_NE(bitmap, reader->getNullData());
    EXPECT_EQ(memory.held(), memory.budget());  // held for as long as the bitmap lives
    bitmap.reset();
    EXPECT_EQ(memory.held(), memory.budget() - kTakes);
}

TEST_F(TypeReaders, APictureThatWaitsForAWorkerHoldsNothingAmongThePictures) {
    // Room for one picture of 5 x 64 only, and three come together while the one worker is busy.
    constexpr std::uint64_t kTakes = 2560;
    image::PictureMemory& memory = image::PictureMemory::process();
    const std::uint64_t room = memory.budget() - kTakes;
    // Brings the count up to `room` whatever was held before, which leaves 2560 bytes for the
    // pictures.
    const auto others = memory.hold(room - memory.held());
    const auto reader = std::make_shared<ImageTypeReaderToImageData>(true, "image");
    reader->setContentManager(manager.get());
    std::promise<void> go = holdTheWorker();

    test::LogCapture log;
    constexpr int kPictures = 3;
    int answered = 0;
    int drawn = 0;
    for (int picture = 0; picture < kPictures; ++picture) {
        // The callback keeps no reference to its result, so a picture can give its bytes back once
        // it has been answered. It refers to locals of the test, which therefore has to wait for
        // all three answers.
        reader->read(ByteArray::CopyOf(png(5)), std::make_shared<base::command::Command>(),
                     [&](const std::shared_ptr<IObject>& result) {
                         ++answered;
                         drawn += result != reader->getNullData();
                     });
    }
    // The three reads are queued but not begun. Had they reserved their bytes when they were asked
    // for, the count would be above `room` here.
    EXPECT_EQ(memory.held(), room);
    EXPECT_EQ(answered, 0);
    go.set_value();

    ASSERT_TRUE(test::pumpUntil(*manager, [&] { return answered == kPictures; }));
    // How many are drawn depends on timing: a picture fits if the one before it has been let go by
    // then. What is certain is that the first fits, and that drawn and refused ones add up to
    // three.
    EXPECT_GE(drawn, 1);
    EXPECT_EQ(drawn + static_cast<int>(log.count("would take the pictures past")), kPictures);
    EXPECT_EQ(memory.held(), room);
}

// Covers both places of failure: "no image" fails in the inner reader, and the width of 13 in the
// wrapper's own last step. The exception ends up in the log and does not reach the caller.
TEST_F(TypeReaders, AWrappingReaderAnswersEveryFailureWithItsOwnNullData) {
    test::LogCapture log;
    const auto reader = std::make_shared<WidthReader>();
    EXPECT_EQ(test::textOf(read(reader, png(7))), "7");
    EXPECT_EQ(read(reader, "no image"), reader->getNullData());
    EXPECT_EQ(read(reader, png(13)), reader->getNullData());
    EXPECT_EQ(log.count("unlucky"), 1u);
}

// The read is cancelled or its reader released before the manager is pumped, and the test then
// drops its own reference. The callback must still be called, with "null" where an undisturbed
// read would give "7", and the conversion must not run.
TEST_F(TypeReaders, AReadThatIsCancelledOrReleasedAnswersWithoutItsLastStep) {
    for (const bool releases : {false, true}) {
        auto reader = std::make_shared<WidthReader>();
        reader->setContentManager(manager.get());
        const auto conversions = reader->conversions;
        const auto command = std::make_shared<base::command::Command>();

        std::string answer;
        reader->read(ByteArray::CopyOf(png(7)), command,
                     [&](const auto& result) { answer += test::textOf(result); });
        if (releases) {
            reader->release();
        } else {
            command->cancel();
        }
        reader.reset();

        ASSERT_TRUE(test::pumpUntil(*manager, [&] { return !answer.empty(); }));
        EXPECT_EQ(answer, "null");
        EXPECT_EQ(*conversions, 0);
    }
}

// The request is cancelled from inside its own decoding, so the record goes from false to true.
// The decoding still runs to its end, but the answer is "null" and not "done".
TEST_F(TypeReaders, TheWorkOfADecodingStopsOnceItsRequestIsCancelled) {
    const auto reader = std::make_shared<StoppingReader>();
    reader->setContentManager(manager.get());
    std::string answer;
    reader->read(ByteArray::CopyOf("bytes"), std::make_shared<base::command::Command>(),
                 [&](const auto& result) { answer += test::textOf(result); });
    ASSERT_TRUE(test::pumpUntil(*manager, [&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "null");
    EXPECT_EQ(*reader->seen, (std::vector<bool>{false, true}));
    // Outside a decoding, nothing is stopped.
    EXPECT_FALSE(base::command::isWorkStopped());
}

TEST_F(TypeReaders, WhatAReadLeavesOverIsLetGoOfOnAWorker) {
    const auto reader = std::make_shared<LeftoverReader>();
    EXPECT_EQ(test::textOf(read(reader, "bytes")), "bytes");
    // The leftover is handed over while the answer is being made, so it may still be alive when
    // the read returns; hence the second wait.
    ASSERT_TRUE(test::pumpUntil(*manager, [&] { return reader->release->done.load(); }));
    EXPECT_NE(reader->release->thread, std::this_thread::get_id());
}

TEST_F(TypeReaders, WhatAReadLeavesOverGoesBeforeTheWorkThatWaitsForTheWorker) {
    // A read's copies are counted against the budgets that the next reads reserve from, so they
    // must not wait behind them: here three pieces of work wait for the one worker when the read
    // is answered and leaves its leftover.
    const auto reader = std::make_shared<LeftoverReader>();
    reader->setContentManager(manager.get());
    bool answered = false;
    reader->read(ByteArray::CopyOf("bytes"), std::make_shared<base::command::Command>(),
                 [&](const std::shared_ptr<IObject>&) { answered = true; });
    // Waits without pumping the manager, so that the decoding is over but the answer, and with it
    // the leftover, is still to come.
    ASSERT_TRUE(test::waitUntil([&] { return reader->decoded->load(); }));

    // The order matters from here on: the worker is held, the three pieces are queued, and only
    // then does pumping bring the answer. That puts the leftover last in time, behind work that is
    // already waiting.
    std::promise<void> go = holdTheWorker();
    workRun = 0;
    constexpr int kWork = 3;
    for (int work = 0; work < kWork; ++work) {
        manager->requestProcessing([] { ++workRun; }, nullptr, base::invoke::Priority::Normal);
    }
    ASSERT_TRUE(test::pumpUntil(*manager, [&] { return answered; }));
    go.set_value();

    ASSERT_TRUE(test::pumpUntil(*manager, [&] { return workRun == kWork; }));
    // Asserted without a wait, since the leftover must be gone by the time the three pieces have
    // run.
    ASSERT_TRUE(reader->release->done.load());
    // The leftover saw a count of 0, so it overtook all three pieces; had it waited its turn
    // behind them, it would have seen 3.
    EXPECT_EQ(reader->release->workRunBefore.load(), 0);
}

}  // namespace
}  // namespace orvex::content::reader
