#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvex::base::toolkit {

/// One 64-bit cipher block. In a buffer both halves are big-endian, the left one first.
struct SBlock {
    bool operator==(const SBlock&) const = default;
    SBlock operator^(const SBlock& other) const { return {left ^ other.left, right ^ other.right}; }

    std::uint32_t left = 0;
    std::uint32_t right = 0;
};

/// The Blowfish block cipher. Failures are `std::runtime_error`.
class CBlowFish {
public:
    /// CFB feeds back whole blocks. Any other number acts as ECB.
    enum Mode : int { ECB = 0, CBC = 1, CFB = 2 };

    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMaxKeyLength = 56;

    /// The key must not be empty; bytes beyond `kMaxKeyLength` are ignored. Every CBC or CFB call
    /// starts afresh from `chain`.
    CBlowFish(const std::uint8_t* key, std::size_t keyLength, const SBlock& chain = {});

    void Encrypt(SBlock& block) const;
    void Decrypt(SBlock& block) const;

    /// `count` must be a positive multiple of `kBlockSize`.
    void Encrypt(std::uint8_t* buffer, std::size_t count, int mode = ECB) const;
    void Decrypt(std::uint8_t* buffer, std::size_t count, int mode = ECB) const;
    void Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 int mode = ECB) const;
    void Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 int mode = ECB) const;

private:
    static constexpr std::size_t kRounds = 16;
    using PArray = std::array<std::uint32_t, kRounds + 2>;
    using SBoxes = std::array<std::array<std::uint32_t, 256>, 4>;

    /// The fractional hexadecimal digits of pi.
    static const PArray scm_auiInitP;
    static const SBoxes scm_auiInitS;

    std::uint32_t _feistel(std::uint32_t half) const;

    /// Both directions are the same network, with the subkeys in opposite orders.
    template <class SubkeyIterator>
    void _runRounds(SBlock& block, SubkeyIterator subkey) const;

    SBlock _chain;
    PArray _subkeys = scm_auiInitP;
    SBoxes _boxes = scm_auiInitS;
};

}  // namespace orvex::base::toolkit
