#pragma once

#include <string>

#include "support/map/ForgedFont.h"

namespace orvex::test {

// The other ways in which FreeType reads a font.

/// `font` as a Type 42 font: PostScript that carries the TrueType file in hexadecimal strings and
/// names the glyph of each of its characters by the character's code, which is how FreeType maps
/// them. FreeType loads its glyphs from the TrueType file inside, programs and all.
std::string type42Of(const ForgedFont& font);

/// A Type 1 font whose ".", "?" and "A" are one glyph: a square of half an em. Before it draws,
/// the glyph declares `stems` horizontal stems, and it moves the pen `moves` times before the
/// square.
std::string type1Font(int stems = 0, int moves = 0);

/// `sfnt`, a TrueType or OpenType file, packed as WOFF with its tables stored as they are.
std::string woffOf(const std::string& sfnt);

}  // namespace orvex::test
