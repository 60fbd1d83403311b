#include "base/toolkit/CBlowFish.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

namespace orvex::base::toolkit {
namespace {

constexpr int kByteBits = 8;
constexpr std::size_t kWordSize = sizeof(std::uint32_t);

/// Byte 0 is the highest.
std::uint8_t byteOf(std::uint32_t word, std::size_t index) {
    return static_cast<std::uint8_t>(word >> (kWordSize - 1 - index) * kByteBits);
}

SBlock loadBlock(const std::uint8_t* bytes) {
    SBlock block;
    for (std::size_t i = 0; i < kWordSize; ++i) {
        block.left = block.left << kByteBits | bytes[i];
        block.right = block.right << kByteBits | bytes[kWordSize + i];
    }
    return block;
}

void storeBlock(const SBlock& block, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < kWordSize; ++i) {
        bytes[i] = byteOf(block.left, i);
        bytes[kWordSize + i] = byteOf(block.right, i);
    }
}

template <class Transform>
void transformBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                     Transform transform) {
    if (count == 0 || count % CBlowFish::kBlockSize != 0) {
        throw std::runtime_error("Incorrect buffer length");
    }
    for (std::size_t offset = 0; offset < count; offset += CBlowFish::kBlockSize) {
        storeBlock(transform(loadBlock(in + offset)), out + offset);
    }
}

}  // namespace

CBlowFish::CBlowFish(const std::uint8_t* key, std::size_t keyLength, const SBlock& chain)
    : _chain(chain) {
    if (keyLength == 0) {
        throw std::runtime_error("Incorrect key length");
    }
    keyLength = std::min(keyLength, kMaxKeyLength);

    std::size_t keyBytesUsed = 0;
    for (std::uint32_t& subkey : _subkeys) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < kWordSize; ++i) {
            word = word << kByteBits | key[keyBytesUsed++ % keyLength];
        }
        subkey ^= word;
    }

    // Each table is replaced by the output of the cipher as it stands at that moment.
    SBlock block;
    const auto scramble = [&](std::span<std::uint32_t> table) {
        for (std::size_t i = 0; i < table.size(); i += 2) {
            Encrypt(block);
            table[i] = block.left;
            table[i + 1] = block.right;
        }
    };
    scramble(_subkeys);
    std::ranges::for_each(_boxes, scramble);
}

void CBlowFish::Encrypt(SBlock& block) const {
    _runRounds(block, _subkeys.begin());
}

void CBlowFish::Decrypt(SBlock& block) const {
    _runRounds(block, _subkeys.rbegin());
}

void CBlowFish::Encrypt(std::uint8_t* buffer, std::size_t count, int mode) const {
    Encrypt(buffer, buffer, count, mode);
}

void CBlowFish::Decrypt(std::uint8_t* buffer, std::size_t count, int mode) const {
    Decrypt(buffer, buffer, count, mode);
}

void CBlowFish::Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                        int mode) const {
    transformBlocks(in, out, count, [this, mode, chain = _chain](const SBlock& plain) mutable {
        if (mode == CFB) {
            Encrypt(chain);
            chain = chain ^ plain;
        } else {
            chain = mode == CBC ? chain ^ plain : plain;
            Encrypt(chain);
        }
        return chain;
    });
}

void CBlowFish::Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                        int mode) const {
    transformBlocks(in, out, count, [this, mode, chain = _chain](SBlock block) mutable {
        SBlock previous = std::exchange(chain, block);
        if (mode == CFB) {
            Encrypt(previous);
            return block ^ previous;
        }
        Decrypt(block);
        return mode == CBC ? block ^ previous : block;
    });
}

std::uint32_t CBlowFish::_feistel(std::uint32_t half) const {
    const auto box = [&](std::size_t index) { return _boxes[index][byteOf(half, index)]; };
    return ((box(0) + box(1)) ^ box(2)) + box(3);
}

template <class SubkeyIterator>
void CBlowFish::_runRounds(SBlock& block, SubkeyIterator subkey) const {
    auto [left, right] = block;
    for (std::size_t round = 0; round < kRounds; ++round) {
        left ^= subkey[round];
        right ^= _feistel(left);
        std::swap(left, right);
    }
    block = {right ^ subkey[kRounds + 1], left ^ subkey[kRounds]};
}

}  // namespace orvex::base::toolkit
