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

}  // namespace
}  // namespace orvex::test
