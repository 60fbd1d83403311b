/*
 * Checks a byte buffer whose reads and writes move one shared cursor. Capacity, length and
 * position are separate: writes past the capacity and reads past the length throw
 * std::out_of_range, and room is added only by invalidateBufferSize. The tests cover byte order,
 * bounds, copying between arrays, growth, and views over memory owned elsewhere.
 */
#include "base/container/ByteArray.h"

#include <gtest/gtest.h>

#include "support/base/Throws.h"

namespace orvex::base::container {
namespace {

using namespace std::string_view_literals;

TEST(ByteArray, ValuesAreLittleEndianInBothDirections) {
    ByteArray bytes(64);
    bytes.writeInt8(-2);
    bytes.writeInt16(-2);
    bytes.writeUint32(0x11223344);
    bytes.writeInt64(-0x0102030405060708);
    bytes.writeFloat32(1.0f);
    bytes.writeFloat64(-2.0);
    bytes.writeUTF8("xyz");
    bytes.writeUTF8("");
    // Text carries a two-byte length before its bytes, so "xyz" is 3, 0, x, y, z and the empty
    // string is just 0, 0. The sv suffix keeps the zero bytes inside the literal.
    EXPECT_EQ(bytes.asText(),
              "\xFE\xFE\xFF\x44\x33\x22\x11\xF8\xF8\xF9\xFA\xFB\xFC\xFD\xFE"
              "\0\0\x80\x3F\0\0\0\0\0\0\0\xC0\3\0xyz\0\0"sv);

    bytes.setPosition(0);
    EXPECT_EQ(bytes.readInt8(), -2);
    EXPECT_EQ(bytes.readInt16(), -2);
    EXPECT_EQ(bytes.readUint32(), 0x11223344u);
    EXPECT_EQ(bytes.readInt64(), -0x0102030405060708);
    EXPECT_EQ(bytes.readFloat32(), 1.0f);
    EXPECT_EQ(bytes.readFloat64(), -2.0);
    std::string text;
    bytes.readUTF8(text);
    EXPECT_EQ(text, "xyz");
    bytes.readUTF8(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(bytes.getAvailLength(), 0u);

    // With swap the length is read high byte first: 0, 2 means two bytes.
    ByteArray::CopyOf("\0\2hi"sv)->readUTF8(text, /*swap=*/true);
    EXPECT_EQ(text, "hi");
}

TEST(ByteArray, EveryBoundFailsWithoutChangingAnything) {
    // The largest 32-bit value makes a careless sum wrap: position 4 plus this is 3, which would
    // pass a bounds check.
    constexpr std::uint32_t kHuge = 4294967295;
    std::string text;
    char sink[16];
    // Each case starts with capacity 12, length 8 and position 4, so 4 bytes can be read and 8
    // written. Writing 9 bytes misses by one, as does "1234567", which needs 2 for its length and
    // 7 for its text.
    const std::function<void(ByteArray&)> misuses[] = {
        [](ByteArray& b) { b.readUint64(); },
        [&](ByteArray& b) { b.readUTF8Bytes(text, kHuge); },
        [&](ByteArray& b) { b.readBuffer(sink, 0, kHuge - 2); },
        [&](ByteArray& b) { b.writeBuffer(sink, 9); },
        [&](ByteArray& b) { b.writeBuffer(sink, kHuge); },
        [](ByteArray& b) { b.writeUTF8("1234567"); },
        [](ByteArray& b) { b.writeUTF8(std::string(65536, 'x')); },
        [](ByteArray& b) { b.writeUTF8Bytes("ab", 3); },
        [](ByteArray& b) { b.writeByteArray(*ByteArray::CopyOf("ab"), 3); },
        [](ByteArray& b) { b.setPosition(9); },
        [](ByteArray& b) { b.setLength(13); },
        [](ByteArray& b) { b.invalidateBufferSize(kHuge - 7); },
    };
    for (const auto& misuse : misuses) {
        SCOPED_TRACE(&misuse - misuses);
        ByteArray bytes(12);
        bytes.writeUTF8Bytes("abcdefgh", 8);
        bytes.setPosition(4);
        EXPECT_THAT([&] { misuse(bytes); }, test::ThrowsText<std::out_of_range>("buffer overflow"));
        // Bounds must be checked before the first byte is stored; writeUTF8, for one, may not
        // leave its length behind when the text does not fit.
        EXPECT_EQ(bytes.asText(), "abcdefgh");
        EXPECT_EQ(bytes.getPosition(), 4u);
    }
}

TEST(ByteArray, CopiesStartAtTheCursors) {
    const auto source = ByteArray::CopyOf("012345");
    const auto target = ByteArray::CopyOf("abcdef");
    source->setPosition(1);
    target->setPosition(1);
    target->writeByteArray(*source, 2);
    source->readByteArray(*target, 2);
    // The first copy leaves the source cursor at 1 and moves the target's to 3, so the second
    // copies "12" again, to places 3 and 4. That read moves the source cursor on to 3, where "34"
    // follows.
    EXPECT_EQ(target->asText(), "a1212f");

    char buffer[] = "....";
    source->readBuffer(buffer, 1, 2);
    EXPECT_STREQ(buffer, ".34.");

    // The cursor stood at 5, past the new length, and the available length must be 0 instead of
    // wrapping below zero.
    source->setLength(2);
    EXPECT_EQ(source->getAvailLength(), 0u);
    EXPECT_THROW(source->readUint8(), std::out_of_range);
}

TEST(ByteArray, GrowsOnlyOnRequestAndReportsExactlyThat) {
    ByteArray bytes;
    for (std::uint32_t i = 0; i < 100; ++i) {
        ASSERT_THROW(bytes.writeUint8(0), std::out_of_range);
        bytes.invalidateBufferSize(4);
        ASSERT_EQ(bytes.getCapacity(), 4 * (i + 1));
        bytes.writeUint32(i);
    }
    bytes.setPosition(0);
    for (std::uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(bytes.readUint32(), i);
    }
}

TEST(ByteArray, GrowsByDoublingToNoMoreThanItsWritersLimit) {
    ByteArray bytes;
    bytes.invalidateBufferSize(3000);
    bytes.setLength(3000);
    // Doubling 3000 would give 6000, so the limit of 4000 decides the size.
    bytes.invalidateBufferSize(1000, 4000);
    EXPECT_EQ(bytes.getCapacity(), 4000u);
    // Storage that had doubled would have room for one more byte; the limit left it none.
    const std::uint8_t* const held = bytes.getBegin();
    bytes.setLength(4000);
    bytes.invalidateBufferSize(1);
    EXPECT_NE(bytes.getBegin(), held);
    EXPECT_EQ(bytes.getCapacity(), 4001u);
}

TEST(ByteArray, AViewWritesThroughAndNeverFreesItsMemory) {
    std::uint8_t memory[] = {1, 2};
    ByteArray view(memory, 2, /*external=*/true);
    view.writeUint8(9);
    // The view is full, so it moves to storage of its own. Clearing then zeroes that copy, and
    // memory keeps 9 and 2.
    view.invalidateBufferSize(1);
    EXPECT_EQ(view.asBytes().front(), 9);
    view.clearBuffer();
    EXPECT_EQ(view.asText(), "\0\0"sv);
    EXPECT_THAT(memory, testing::ElementsAre(9, 2));
}

TEST(ByteArray, AlignsItsCursorUpwards) {
    struct Aligning : ByteArray {
        using ByteArray::_alignPosition;
        using ByteArray::ByteArray;
    } bytes(8);
    bytes.writeUint8(0);
    bytes._alignPosition(4);
    // The first call moves the cursor from 1 to 4; the second finds it aligned and leaves it.
    bytes._alignPosition(4);
    EXPECT_EQ(bytes.getPosition(), 4u);
    EXPECT_THROW(bytes._alignPosition(16), std::out_of_range);
}

TEST(ByteArray, CountsBitsAndSwapsBytes) {
    EXPECT_EQ(ByteArray::GetMSB(0), 0u);
    // Bits are counted from 1, so 65536, which is 2 to the 16th, gives 17, and 0 means that no bit
    // is set.
    EXPECT_EQ(ByteArray::GetMSB(65536), 17u);
    EXPECT_EQ(ByteArray::ConvertEndian(0x11223344), 0x44332211);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ByteArray::ConvertEndian(1.0f)), 0x803Fu);
}

}  // namespace
}  // namespace orvex::base::container
