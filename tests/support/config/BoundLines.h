#pragma once

namespace orvex::test {

/// What the bounds of tiles, labels, meshes, pictures, bodies and the view's cover say when they
/// are met: a payload's labels ("may take") and the labels of the process ("are left out") among
/// them, the bodies of the process ("finds no room"), and a tile let go for a nearer one ("gives
/// its room"); and what the bounds of documents, styles, fonts, texts, palettes, pictures and
/// panoramas say where they drop, cut or refuse: colour glyphs that FreeType would compose past
/// their bound, and a label whose lines stack past the pixels that it draws, among them.
inline constexpr const char* kBoundLines[] = {
    "waits to be drawn",
    "waits for its turn",
    "are left out",
    "may take",
    "may cover",
    "may make",
    "drawn only in part",
    "could not be shown",
    "a feature is left out",
    "limit label renderable count",
    "finds no room",
    "gives its room",
    "is asked for again later",
    // Documents and styles: a view's layers, a style's categories and fonts, a label document.
    "those past them are dropped",
    "fonts past the",
    "are not fetched",
    "one may be; it is not read",
    "that its reader reads",
    // Pictures, icon sheets, texts and palettes.
    "a side that it may be",
    "pixels that one may have",
    "and is cut",
    "the rasteriser do more than",
    "would have FreeType compose",
    "has no room for",
    // Labels whose lines stack past what a label draws.
    "would stack past the",
    // Panoramas.
    "neighbours past the",
    "that it may keep",
    "longer than they may be",
    "may be; it is refused",
};

}  // namespace orvex::test
