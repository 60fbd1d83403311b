#include "bridge/AssetAccessorIOS.h"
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
    EXPECT_NE(read("svc/empty"), accessor.getNullChunk());
    for (const char* name : {"svc/missing", "../secret", "svc/../../secret"}) {
        EXPECT_THAT([&] { read(name); },
                    ThrowsText<std::runtime_error>("need to open a file before close"))
            << name;
    }
    EXPECT_THROW(read("svc"), std::runtime_error);
}

TEST(AssetAccessor, ALargeFileReadsTheSameAndWritingItsChunkLeavesTheFile) {
    const TempDirectory directory;
    std::string content(3 << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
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
    chunk.reset();
    EXPECT_EQ(readFile(path), content);
    EXPECT_EQ(accessor.getAssetChunk(path)->asText(), content);
}

}  // namespace
}  // namespace orvex::test
