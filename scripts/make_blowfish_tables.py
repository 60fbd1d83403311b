#!/usr/bin/env python3
"""Prints src/base/toolkit/CBlowFishTables.cpp: the fraction of pi as 32-bit words."""

P_WORDS = 18
BOXES = 4
BOX_WORDS = 256
WORDS_PER_LINE = 7
GUARD_BITS = 64


def arctan_of_inverse(n, one):
    """arctan(1/n) in fixed point, by its power series."""
    total, power, divisor, sign = 0, one // n, 1, 1
    while power:
        total += sign * (power // divisor)
        power //= n * n
        divisor += 2
        sign = -sign
    return total


def pi_words(count):
    bits = 32 * count
    one = 1 << (bits + GUARD_BITS)
    pi = 16 * arctan_of_inverse(5, one) - 4 * arctan_of_inverse(239, one)  # Machin's formula
    return [pi >> (GUARD_BITS + bits - 32 * (i + 1)) & 0xFFFFFFFF for i in range(count)]


def print_words(words, indent):
    for i in range(0, len(words), WORDS_PER_LINE):
        print(indent + " ".join(f"0x{word:08X}," for word in words[i:i + WORDS_PER_LINE]))


def main():
    words = pi_words(P_WORDS + BOXES * BOX_WORDS)
    print("// Written by scripts/make_blowfish_tables.py; do not edit.\n")
    print('#include "base/toolkit/CBlowFish.h"\n')
    print("namespace orvex::base::toolkit {\n")
    print("// clang-format off")
    print("const CBlowFish::PArray CBlowFish::scm_auiInitP{")
    print_words(words[:P_WORDS], " " * 4)
    print("};\n")
    print("const CBlowFish::SBoxes CBlowFish::scm_auiInitS{{")
    for start in range(P_WORDS, len(words), BOX_WORDS):
        print("    {")
        print_words(words[start:start + BOX_WORDS], " " * 8)
        print("    },")
    print("}};")
    print("// clang-format on\n")
    print("}  // namespace orvex::base::toolkit")


if __name__ == "__main__":
    main()
