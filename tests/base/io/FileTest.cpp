/*
 * Exercises File on a real file system inside a temporary directory. An opened File reads and
 * writes whole buffers and throws when misused or when the system fails, whereas the static calls
 * on paths report through their result or the log. Tests therefore match either the exception's
 * text or the captured lines. Much of the rest concerns symbolic links: which calls follow them,
 * which remove them, and that what lies behind them survives.
 */
#include "base/io/file/File.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/container/ByteArray.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/Throws.h"

namespace orvex::base::io::file {
namespace {

namespace fs = std::filesystem;
using container::ByteArray;

auto Fails(const std::string& message) {
    return test::ThrowsText<std::runtime_error>(message);
}

class FileTest : public testing::Test {
protected:
    // The two flags after the mode stand for reading and truncating. These helpers name the
    // combinations, so that tests need not spell out bare booleans.
    void openToRead(const std::string& path) { file.open(path, FileMode::Binary, true, false); }
    void openToWrite(const std::string& path, bool truncate = false) {
        file.open(path, FileMode::Binary, false, truncate);
    }

    // Declared before the file, so the directory is destroyed after it.
    test::TempDirectory temp;
    test::LogCapture log;
    File file;
};

TEST_F(FileTest, WritesOverTheStartAndTruncatesOnlyWhenAsked) {
    const std::string path = temp.path("new");
    const auto store = [&](std::string_view text, bool truncate) {
        openToWrite(path, truncate);
        const auto bytes = ByteArray::CopyOf(text);
        // The position is moved off the start to show that write() ignores it and stores all the
        // bytes.
        bytes->setPosition(1);
        file.write(*bytes);
        // The length is that of what was written, not of the file: the second call writes "12" and
        // expects 2, although the file still holds six bytes.
        EXPECT_EQ(file.getLength(), text.size());
        file.close();
        return test::readFile(path);
    };
    EXPECT_EQ(store("abcdef", false), "abcdef");
    EXPECT_EQ(store("12", false), "12cdef");
    EXPECT_EQ(store("12", true), "12");
    EXPECT_TRUE(file.isOK());
}

TEST_F(FileTest, ReadsAllOrNothing) {
    const std::string path = temp.write("data", "abcdef");
    openToRead(path);
    ByteArray small(5);
    // Five bytes can't take the six of the file, so the read is refused instead of giving a part.
    EXPECT_THAT([&] { file.read(&small); }, Fails("bytes'length is too short."));

    ByteArray bytes(file.getLength());
    file.read(&bytes);
    EXPECT_EQ(bytes.asText(), "abcdef");
    EXPECT_EQ(bytes.getPosition(), 0u);

    bytes.reset();
    // The file shrinks from six bytes to three while it is open. The read then throws, and the
    // buffer stays at length zero instead of showing the three bytes that were there.
    fs::resize_file(path, 3);
    EXPECT_THROW(file.read(&bytes), std::runtime_error);
    EXPECT_EQ(bytes.getLength(), 0u);
}

TEST_F(FileTest, RefusesMisuseByName) {
    ByteArray empty;
    EXPECT_THAT([&] { file.read(&empty); }, Fails("need to open a file before read"));
    // The buffer is empty too, yet the message is about opening: that check comes before the one
    // on the length, which is reached below once a file is open.
    EXPECT_THAT([&] { file.write(empty); }, Fails("need to open a file before write"));
    EXPECT_THAT([&] { file.close(); }, Fails("need to open a file before close"));
    // A directory is refused in the same way as a path that doesn't exist.
    for (const std::string& path : {temp.path("missing"), temp.path()}) {
        EXPECT_THAT([&] { openToRead(path); }, Fails("Can't open a file: " + path));
    }
    openToWrite(temp.path("a"));
    EXPECT_TRUE(file.isOK());
    // The message names the path that was asked for, not the one that is open.
    EXPECT_THAT([&] { openToRead("b"); }, Fails("Already opened: b"));
    EXPECT_THAT([&] { file.write(empty); }, Fails("write data length is zero"));
}

TEST_F(FileTest, AFullDiskIsAFailure) {
    // This device opens normally and fails every write with ENOSPC, which is errno 28 on Linux. A
    // single byte would fit into a buffer, so the test also shows that the failure is not put off
    // until the file is closed.
    openToWrite("/dev/full");
    EXPECT_THROW(file.write(*ByteArray::CopyOf("x")), std::runtime_error);
    EXPECT_FALSE(file.isOK());
    EXPECT_FALSE(File::CopyFile(temp.write("small", "x"), "/dev/full"));
    EXPECT_TRUE(log.contains("copyFile failed to write to destination file. errno=28"));
}

TEST_F(FileTest, CopyReplacesTheDestinationOrSaysWhatFailed) {
    const std::string content(50000, 'x');
    const std::string source = temp.write("source", content);
    // The old destination is longer than the source, so a copy that didn't truncate would leave
    // 10000 old bytes at the end.
    const std::string copy = temp.write("copy", std::string(60000, 'o'));
    EXPECT_TRUE(File::CopyFile(source, copy));
    EXPECT_EQ(test::readFile(copy), content);

    EXPECT_FALSE(File::CopyFile(temp.path("missing"), copy));
    EXPECT_FALSE(File::CopyFile(source, temp.path("missing/copy")));
    // A directory can be opened for reading on Linux and fails at the first read, which is why
    // this third failure is logged as one of reading.
    EXPECT_FALSE(File::CopyFile(temp.path(), copy));
    EXPECT_THAT(log.lines(), testing::ElementsAre(testing::HasSubstr("open source"),
                                                  testing::HasSubstr("open destination"),
                                                  testing::HasSubstr("read from source")));
}

TEST_F(FileTest, ACopyOntoItselfKeepsTheFile) {
    const std::string path = temp.write("file", "content");
    // Truncating the destination before reading would empty the source as well. The path is
    // spelled differently, so comparing the two strings would not reveal that they are one file.
    EXPECT_TRUE(File::CopyFile(path, temp.path("./file")));
    EXPECT_EQ(test::readFile(path), "content");
}

TEST_F(FileTest, CreatesDirectoriesButTakesNoFileForOne) {
    // The flag asks for missing parents to be made. Without it `a` is missing and the call fails.
    EXPECT_FALSE(File::CreateDirectory(temp.path("a/b"), false));
    EXPECT_TRUE(File::CreateDirectory(temp.path("a/b/c"), true));
    EXPECT_TRUE(File::CreateDirectory(temp.path("a/b/c/"), true));
    EXPECT_TRUE(File::CreateDirectory(temp.path("a/b/c/d"), false));
    // Without the flag a directory that already exists counts as a failure; with it, as above, it
    // counts as success.
    EXPECT_FALSE(File::CreateDirectory(temp.path("a/b/c/d"), false));
    EXPECT_TRUE(File::IsExist(temp.path("a/b/c/d")));
    EXPECT_FALSE(File::IsExist(""));

    const std::string plain = temp.write("plain", "x");
    EXPECT_FALSE(File::CreateDirectory(plain, true));
    EXPECT_TRUE(log.contains("cannot create directory : " + plain));
}

TEST_F(FileTest, DeleteIsTrueOnlyWhenTheFileIsGone) {
    const std::string path = temp.write("full/file", "x");
    EXPECT_FALSE(File::DeleteFile(temp.path("full")));
    EXPECT_TRUE(File::DeleteFile(path));
    EXPECT_FALSE(File::IsExist(path));
    // Deleting what is already gone succeeds: the result tells whether the path is free, not
    // whether this call removed something.
    EXPECT_TRUE(File::DeleteFile(path));
}

TEST_F(FileTest, ClearingSparesHiddenFilesAndWhatLinksPointTo) {
    const std::string outside = temp.write("outside/keep", "x");
    const std::string hidden = temp.write("cache/held/.hidden", "x");
    std::string deep = "cache/";
    // Grows to 2619 characters, 6 plus 13 times 201, too long for a path buffer of one or two
    // kilobytes. Each name has 200 characters, below the usual limit of 255.
    while (deep.size() < 2500) {
        deep.append(200, 'd').push_back('/');
    }
    temp.write(deep + "file", "x");
    fs::create_directory_symlink(temp.path("outside"), temp.path("cache/link"));
    fs::create_directory_symlink(temp.path("outside"), temp.path("link"));
    fs::create_symlink(temp.path("nowhere"), temp.path("cache/held/broken"));

    File::ClearDirectory(temp.path("cache/"));
    const std::vector<fs::path> left(fs::recursive_directory_iterator(temp.path("cache")), {});
    // The link to a directory and the deep tree are gone. The hidden file and the link to nowhere
    // stay, and so does the directory that holds them.
    EXPECT_THAT(left, testing::UnorderedElementsAre(temp.path("cache/held"), hidden,
                                                    temp.path("cache/held/broken")));

    // Even with a slash at the end the link itself is removed, not the directory behind it.
    File::RemoveDirectory(temp.path("link/"));
    EXPECT_FALSE(fs::is_symlink(temp.path("link")));
    EXPECT_TRUE(fs::exists(outside));

    File::RemoveDirectory(temp.path("cache"));
    // Removal spares hidden files too, so the directories above this one have to stay.
    EXPECT_TRUE(fs::exists(hidden));
    File::RemoveDirectory(temp.path("outside"));
    EXPECT_FALSE(fs::exists(temp.path("outside")));
}

TEST_F(FileTest, ClearingALinkToADirectoryLeavesWhatItLinksTo) {
    const std::string kept = temp.write("outside/kept", "x");
    fs::create_directory_symlink(temp.path("outside"), temp.path("link"));
    ASSERT_EQ(mkfifo(temp.path("outside/pipe").c_str(), 0600), 0);
    // With a slash at the end the system resolves the link to its directory, so each spelling is
    // tried.
    for (const char* path : {"link", "link/", "link//"}) {
        File::ClearDirectory(temp.path(path));
        EXPECT_TRUE(fs::exists(kept)) << path;
    }
    // A pipe is removed without waiting for a writer.
    File::ClearDirectory(temp.path("outside"));
    // Under its own name the same directory is emptied, so it was the link that protected the file
    // before.
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.path("outside/pipe"))));
}

TEST_F(FileTest, DirectoriesMadeBelowARootReplaceWhatStandsInTheirPlace) {
    const std::string kept = temp.write("outside/kept", "x");
    // Three things stand in the way below the root: this file and the two links. Each is replaced
    // by a real directory and logged once.
    temp.write("root/a/b", "a file where a directory goes");
    fs::create_directory_symlink(temp.path("outside"), temp.path("root/link"));
    fs::create_directory_symlink(temp.path("outside"), temp.path("root/a/c"));

    EXPECT_TRUE(File::CreateDirectoryBelow(temp.path("root/"), "a/b/d/"));
    EXPECT_TRUE(File::CreateDirectoryBelow(temp.path("root"), "link/e"));
    EXPECT_TRUE(File::CreateDirectoryBelow(temp.path("root"), "a/c"));
    for (const char* made : {"root/a/b/d", "root/link/e", "root/a/c"}) {
        // The status is taken without following links, since a link to a directory would otherwise
        // pass as one.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(temp.path(made)))) << made;
    }
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(temp.path("root/link"))));
    const std::vector<fs::path> outside(fs::directory_iterator(temp.path("outside")), {});
    // Had `link/e` been made through the link, `e` would show up here.
    EXPECT_THAT(outside, testing::ElementsAre(kept));
    EXPECT_EQ(log.count("not a directory, made anew"), 3u);

    // What the root itself is stays the caller's affair.
    EXPECT_TRUE(File::CreateDirectoryBelow(temp.path("link-root"), ""));
    // A link is replaced only below the root. One that is the root itself is followed, so `f` is
    // made inside `outside`.
    fs::create_directory_symlink(temp.path("outside"), temp.path("linked-root"));
    EXPECT_TRUE(File::CreateDirectoryBelow(temp.path("linked-root"), "f"));
    EXPECT_TRUE(fs::is_directory(temp.path("outside/f")));
}

}  // namespace
}  // namespace orvex::base::io::file
