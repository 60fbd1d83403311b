/*
 * Reads real files in a temporary directory through the accessor, first turning a name into a path
 * below the root and then the path into a chunk. The tests fix which names are refused and with
 * which error, and that a refusal never blocks. They also show that a chunk's content is its own,
 * so writing to it does not reach the file.
 */
#include "bridge/AssetAccessorIOS.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <string>

#include "support/base/FailingAllocation.h"
#include "support/base/TempDirectory.h"
#include "support/base/Throws.h"

namespace orvex::test {
namespace {

TEST(AssetAccessor, ReadsWholeFilesBelowItsRootAndNoOthers) {
    const TempDirectory directory;
    directory.write("assets/svc/note", "hello");
    directory.write("assets/svc/empty", "");
    directory.write("secret", "no");
    app::ios::AssetAccessorIOS accessor;
    accessor.setRootPath(directory.path("assets/"));
    const auto read = [&](const std::string& name) {
        return accessor.getAssetChunk(accessor.getAssetPath(name));
    };

    EXPECT_EQ(read("svc/note")->asText(), "hello");
    EXPECT_EQ(read("svc/empty")->getLength(), 0u);
    // An empty file gives a chunk of length 0 that differs from the null chunk, so a caller can
    // tell the two apart.
    EXPECT_NE(read("svc/empty"), accessor.getNullChunk());
    // "secret" does exist one level above the root, so only a check of the name keeps it out. The
    // last name climbs out through a directory that is there. All three give the same error as a
    // file that does not exist.
    for (const char* name : {"svc/missing", "../secret", "svc/../../secret"}) {
        EXPECT_THAT([&] { read(name); },
                    ThrowsText<std::runtime_error>("need to open a file before close"))
            << name;
    }
    EXPECT_THROW(read("svc"), std::runtime_error);
}

// Where memory runs out as a file is read, the caller hears that, and not that the file is missing.
TEST(AssetAccessor, AReadThatMemoryRunsOutForSaysSoAndNotThatTheFileIsMissing) {
    const TempDirectory directory;
    directory.write("assets/svc/note", "hello");
    app::ios::AssetAccessorIOS accessor;
    accessor.setRootPath(directory.path("assets/"));
    // Made before allocations start to fail, so that the sweep covers the read alone.
    const std::string path = accessor.getAssetPath("svc/note");
    // Run n lets n allocations pass before one fails. The first run in which none fails has
    // covered the whole read and ends the loop.
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            try {
                EXPECT_EQ(accessor.getAssetChunk(path)->getLength(), 5u) << allowed;
            } catch (const std::bad_alloc&) {
            } catch (const std::exception& error) {
                ADD_FAILURE() << "allocation " << allowed << ": " << error.what();
            }
            failed = FailingAllocation::hasFailed();
        }
        if (!failed) {
            // Without one failing run before this, the sweep would have shown nothing.
            EXPECT_GT(allowed, 0);
            break;
        }
    }
}

TEST(AssetAccessor, RefusesAPipeOrADeviceWithoutWaiting) {
    const TempDirectory directory;
    std::filesystem::create_directories(directory.path("assets/svc"));
    ASSERT_EQ(mkfifo(directory.path("assets/svc/pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", directory.path("assets/svc/zero"));
    std::filesystem::create_symlink("pipe", directory.path("assets/svc/to-pipe"));
    app::ios::AssetAccessorIOS accessor;
    accessor.setRootPath(directory.path("assets/"));
    const auto read = [&](const std::string& name) {
        return accessor.getAssetChunk(accessor.getAssetPath(name));
    };
    const char* const names[] = {"svc/pipe", "svc/zero", "svc/to-pipe"};
    {
        // With a writer, a pipe opens at once, and then has no end to read to.
        const int writer = ::open(directory.path("assets/svc/pipe").c_str(), O_RDWR | O_CLOEXEC);
        for (const char* name : names) {
            EXPECT_THROW(read(name), std::runtime_error) << name;
        }
        ::close(writer);
        // Stops here on a failure, since the loop below could then hang instead of failing.
        ASSERT_FALSE(testing::Test::HasFailure());
    }
    // With the writer closed, a blocking open of the pipe would wait for another one forever.
    for (const char* name : names) {
        EXPECT_THROW(read(name), std::runtime_error) << name;
    }
}

TEST(AssetAccessor, ALargeFileReadsTheSameAndWritingItsChunkLeavesTheFile) {
    const TempDirectory directory;
    std::string content(3 << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // i * 7 alone repeats every 256 bytes; i / 4096 shifts the pattern in each 4 KiB block, so
        // a misplaced block shows. Byte 0 is 0 and byte 4096 is 1.
        content[i] = static_cast<char>(i * 7 + i / 4096);
    }
    directory.write("assets/fonts/large", content);
    app::ios::AssetAccessorIOS accessor;
    accessor.setRootPath(directory.path("assets/"));
    const std::string path = accessor.getAssetPath("fonts/large");

    auto chunk = accessor.getAssetChunk(path);
    EXPECT_EQ(chunk->getPosition(), 0u);
    EXPECT_EQ(chunk->asText(), content);
    chunk->writeBuffer("changed", 7);
    EXPECT_EQ(chunk->asText().substr(0, 7), "changed");
    // Released before the file is read again, so that a change written back at release would show
    // too.
    chunk.reset();
    EXPECT_EQ(readFile(path), content);
    EXPECT_EQ(accessor.getAssetChunk(path)->asText(), content);
}

}  // namespace
}  // namespace orvex::test
