/*
 * Defines the ready-made vertex layouts as short field lists and makes them reachable by getter,
 * by code or by name. `Pack` derives the stride and offsets from a list, and each getter keeps its
 * result in a local static. One table pairs names with getters; the name map is filled from it and
 * `Get` indexes it, so a name leads to a code and the code to a shared layout. Getters that are
 * not in the table, such as `GetP2` and `GetVMOVertex`, can only be called directly.
 */
#include "graphics/buffer/VertexComponentPreset.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace orvex::graphics::buffer {

namespace {

using enum DataType;
using enum VertexSemantic;
using Layout = VertexComponentPreset::Layout;

// One entry of a layout before its place is known. The size is the component count times the
// element size: three `Int16` take 6 bytes, four `Int8` take 4. A type without an element size
// would add nothing, and the next field would start at the same offset.
struct Field {
    VertexSemantic semantic;
    std::uint32_t count;
    DataType type;

    std::uint32_t size() const { return count * GetElementSize(type); }
};

/// Lays the fields out one behind the other.
Layout Pack(std::initializer_list<Field> fields) {
    // The total is summed first because each attribute stores it as its stride, including the
    // first one made. For `GetPsT` that is 3 * 2 + 2 * 4 = 14 bytes, with the position at offset 0
    // and the texture coordinate at 6. The order of the fields is therefore the byte order in the
    // buffer, and swapping two of them changes the format.
    std::uint32_t vertexSize = 0;
    for (const Field& field : fields) {
        vertexSize += field.size();
    }
    std::vector<VertexAttribute> attributes;
    std::uint32_t offset = 0;
    for (const Field& field : fields) {
        attributes.emplace_back(field.semantic, field.count, vertexSize, offset, field.type);
        offset += field.size();
    }
    return std::make_shared<VertexComponent>(vertexSize, std::move(attributes));
}

// Holds the getter and not the layout, which lets the table be a compile-time constant and leaves
// each layout unmade until it is asked for. An entry's position is its code, so a new preset must
// go at the same place here and in `VertexComponentPresets`.
struct CodedPreset {
    const char* name;
    const Layout& (*get)();
};

/// Indexed by `VertexComponentPresets`.
constexpr auto kCodedPresets = std::to_array<CodedPreset>({
    {"P", VertexComponentPreset::GetP},
    {"N", VertexComponentPreset::GetN},
    {"C", VertexComponentPreset::GetC},
    {"T", VertexComponentPreset::GetT},
    {"PN", VertexComponentPreset::GetPN},
    {"PT", VertexComponentPreset::GetPT},
    {"PsT", VertexComponentPreset::GetPsT},
    {"PsTb", VertexComponentPreset::GetPsTb},
    {"PTD", VertexComponentPreset::GetPTD},
    {"P4T", VertexComponentPreset::GetP4T},
    {"PNC", VertexComponentPreset::GetPNC},
    {"PNT", VertexComponentPreset::GetPNT},
    {"PsNsTs", VertexComponentPreset::GetPsNsTs},
    {"Ps4Ts", VertexComponentPreset::GetPs4Ts},
    {"Ps4Nb4", VertexComponentPreset::GetPs4Nb4},
    {"PNTC", VertexComponentPreset::GetPNTC},
    {"Ps4", VertexComponentPreset::GetPs4},
    {"P4", VertexComponentPreset::GetP4},
    {"P4Cb4", VertexComponentPreset::GetP4Cb4},
    {"P4N4", VertexComponentPreset::GetP4N4},
    {"P4N4T4", VertexComponentPreset::GetP4N4T4},
    {"P4N4T4T4", VertexComponentPreset::GetP4N4T4T4},
    {"P4N4LN4", VertexComponentPreset::GetP4N4LN4},
    {"P4Ns4LNs4", VertexComponentPreset::GetP4Ns4LNs4},
    {"Ps4Ns4LNs4", VertexComponentPreset::GetPs4Ns4LNs4},
    {"Pb4Ns4LNs4", VertexComponentPreset::GetPb4Ns4LNs4},
    {"P4N4LN4PT4", VertexComponentPreset::GetP4N4LN4PT4},
    {"P2T2", VertexComponentPreset::GetP2T2},
    {"P2Ts2", VertexComponentPreset::GetP2Ts2},
    {"Ps2Ts2", VertexComponentPreset::GetPs2Ts2},
    {"Pb2Ts2", VertexComponentPreset::GetPb2Ts2},
    {"DFVertex", VertexComponentPreset::GetDFVertex},
    {"DFsVertex", VertexComponentPreset::GetDFsVertex},
    {"VMVertex", VertexComponentPreset::GetVMVertex},
    {"VMsVertex", VertexComponentPreset::GetVMsVertex},
});

}  // namespace

// Filled during static initialisation. The table it reads is a constant and thus ready by then,
// but static initialisers in other source files can't count on this map being filled. Position
// becomes code: "PsT" is entry 6 and maps to `VertexComponentPresets::PsT`. `std::less<>` allows a
// lookup by string view or literal without building a `std::string`.
const std::map<std::string, VertexComponentPresets, std::less<>> StringToVertexComponentPresetEnum =
    [] {
        std::map<std::string, VertexComponentPresets, std::less<>> table;
        for (std::uint32_t code = 0; code < kCodedPresets.size(); ++code) {
            table.emplace(kCodedPresets[code].name, static_cast<VertexComponentPresets>(code));
        }
        return table;
    }();

const Layout& VertexComponentPreset::Get(VertexComponentPresets code) {
    // The enum can hold any 32-bit number, for example one cast from data, so `at` checks the
    // range before the getter is called.
    return kCodedPresets.at(static_cast<std::size_t>(code)).get();
}

// The pattern for all getters below: the language runs the initialiser of a local static once,
// even when several threads arrive together, and the returned reference stays valid until static
// destruction. Three floats give a stride of 12.
const Layout& VertexComponentPreset::GetP() {
    static const Layout layout = Pack({{Position, 3, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP2() {
    static const Layout layout = Pack({{Position, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetN() {
    static const Layout layout = Pack({{Normal, 3, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetC() {
    static const Layout layout = Pack({{Color, 3, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetT() {
    static const Layout layout = Pack({{Uv, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPN() {
    static const Layout layout = Pack({{Position, 3, Float}, {Normal, 3, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPT() {
    static const Layout layout = Pack({{Position, 3, Float}, {Uv, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPsT() {
    static const Layout layout = Pack({{Position, 3, Int16}, {Uv, 2, Float}});
    return layout;
}

// 3 * 2 + 2 * 1 = 8 bytes, with the texture coordinate at 6.
const Layout& VertexComponentPreset::GetPsTb() {
    static const Layout layout = Pack({{Position, 3, Int16}, {Uv, 2, Int8}});
    return layout;
}

// Stride 28: the two texture coordinates lie at 12 and 20.
const Layout& VertexComponentPreset::GetPTD() {
    static const Layout layout = Pack({{Position, 3, Float}, {Uv, 2, Float}, {Uv2, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4T() {
    static const Layout layout = Pack({{Position, 4, Float}, {Uv, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPNC() {
    static const Layout layout =
        Pack({{Position, 3, Float}, {Normal, 3, Float}, {Color, 3, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPNT() {
    static const Layout layout = Pack({{Position, 3, Float}, {Normal, 3, Float}, {Uv, 2, Float}});
    return layout;
}

// Stride 16 with offsets 0, 6 and 12, half the 32 bytes of `GetPNT`.
const Layout& VertexComponentPreset::GetPsNsTs() {
    static const Layout layout = Pack({{Position, 3, Int16}, {Normal, 3, Int16}, {Uv, 2, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs4Ts() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Uv, 2, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs4Nb4() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Normal, 4, Int8}});
    return layout;
}

// The colour has four components here, against three in `GetC` and `GetPNC`. It starts at 32 and
// brings the stride to 48.
const Layout& VertexComponentPreset::GetPNTC() {
    static const Layout layout =
        Pack({{Position, 3, Float}, {Normal, 3, Float}, {Uv, 2, Float}, {Color, 4, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs4() {
    static const Layout layout = Pack({{Position, 4, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4() {
    static const Layout layout = Pack({{Position, 4, Float}});
    return layout;
}

// The colour bytes are unsigned, unlike the signed bytes used for normals, so they decode to 0 to
// 255. Stride 20.
const Layout& VertexComponentPreset::GetP4Cb4() {
    static const Layout layout = Pack({{Position, 4, Float}, {Color, 4, UInt8}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4N4() {
    static const Layout layout = Pack({{Position, 4, Float}, {Normal, 4, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4N4T4() {
    static const Layout layout = Pack({{Position, 4, Float}, {Normal, 4, Float}, {Uv, 4, Float}});
    return layout;
}

// The second texture coordinate needs its own semantic: two `Uv` fields would compete for one
// slot, and a lookup would find only the later one. Stride 64.
const Layout& VertexComponentPreset::GetP4N4T4T4() {
    static const Layout layout =
        Pack({{Position, 4, Float}, {Normal, 4, Float}, {Uv, 4, Float}, {Uv2, 4, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4N4LN4() {
    static const Layout layout = Pack({{Position, 4, Float}, {Normal, 4, Float}, {Line, 4, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4Ns4LNs4() {
    static const Layout layout = Pack({{Position, 4, Float}, {Normal, 4, Int16}, {Line, 4, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs4Ns4LNs4() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Normal, 4, Int16}, {Line, 4, Int16}});
    return layout;
}

// Only the position shrinks to bytes: offsets 0, 4 and 12, stride 20, against 24 in
// `GetPs4Ns4LNs4`.
const Layout& VertexComponentPreset::GetPb4Ns4LNs4() {
    static const Layout layout = Pack({{Position, 4, Int8}, {Normal, 4, Int16}, {Line, 4, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4N4LN4PT4() {
    static const Layout layout =
        Pack({{Position, 4, Float}, {Normal, 4, Float}, {Line, 4, Float}, {Pattern, 4, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP2T2() {
    static const Layout layout = Pack({{Position, 2, Float}, {Uv, 2, Float}});
    return layout;
}

const Layout& VertexComponentPreset::GetP2Ts2() {
    static const Layout layout = Pack({{Position, 2, Float}, {Uv, 2, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs2Ts2() {
    static const Layout layout = Pack({{Position, 2, Int16}, {Uv, 2, Int16}});
    return layout;
}

// Stride 6, with the texture coordinate at 2.
const Layout& VertexComponentPreset::GetPb2Ts2() {
    static const Layout layout = Pack({{Position, 2, Int8}, {Uv, 2, Int16}});
    return layout;
}

// Offsets 0, 16, 20, 24 and 40, stride 44. The normal has just two components, so its reader
// leaves z and w alone.
const Layout& VertexComponentPreset::GetDFVertex() {
    static const Layout layout = Pack({{Position, 4, Float},
                                       {Normal, 2, Int16},
                                       {Uv, 2, Int16},
                                       {Line, 4, Float},
                                       {Flag, 4, Int8}});
    return layout;
}

// Only the position differs from `GetDFVertex`; the line vector stays float. Offsets 0, 8, 12, 16
// and 32, stride 36.
const Layout& VertexComponentPreset::GetDFsVertex() {
    static const Layout layout = Pack({{Position, 4, Int16},
                                       {Normal, 2, Int16},
                                       {Uv, 2, Int16},
                                       {Line, 4, Float},
                                       {Flag, 4, Int8}});
    return layout;
}

// The normal comes last, after the texture coordinate: offsets 0, 16 and 20, stride 24.
const Layout& VertexComponentPreset::GetVMVertex() {
    static const Layout layout = Pack({{Position, 4, Float}, {Uv, 2, Int16}, {Normal, 4, Int8}});
    return layout;
}

const Layout& VertexComponentPreset::GetVMsVertex() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Uv, 2, Int16}, {Normal, 4, Int8}});
    return layout;
}

// The first two fields of `GetVMVertex` at the same offsets, but with stride 20 instead of 24, so
// buffers of the two can't be exchanged.
const Layout& VertexComponentPreset::GetVMOVertex() {
    static const Layout layout = Pack({{Position, 4, Float}, {Uv, 2, Int16}});
    return layout;
}

const Layout& VertexComponentPreset::GetVMOsVertex() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Uv, 2, Int16}});
    return layout;
}

// Same fields as `GetVMVertex` but a separate object, so comparing the pointers tells them apart.
const Layout& VertexComponentPreset::GetP4Ts2Nb4Vertex() {
    static const Layout layout = Pack({{Position, 4, Float}, {Uv, 2, Int16}, {Normal, 4, Int8}});
    return layout;
}

const Layout& VertexComponentPreset::GetPs4Ts2Nb4Vertex() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Uv, 2, Int16}, {Normal, 4, Int8}});
    return layout;
}

const Layout& VertexComponentPreset::GetP4Ts2Vertex() {
    static const Layout layout = Pack({{Position, 4, Float}, {Uv, 2, Int16}});
    return layout;
}

// Byte for byte the format of `GetVMOsVertex` and `GetPs4Ts`: stride 12, texture coordinate at 8.
const Layout& VertexComponentPreset::GetPs4Ts2Vertex() {
    static const Layout layout = Pack({{Position, 4, Int16}, {Uv, 2, Int16}});
    return layout;
}

}  // namespace orvex::graphics::buffer
