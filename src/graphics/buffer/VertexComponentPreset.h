#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "graphics/buffer/VertexComponent.h"

namespace orvex::graphics::buffer {

/// The predefined layouts that an effect document can name.
enum class VertexComponentPresets : std::uint32_t {
    P,
    N,
    C,
    T,
    PN,
    PT,
    PsT,
    PsTb,
    PTD,
    P4T,
    PNC,
    PNT,
    PsNsTs,
    Ps4Ts,
    Ps4Nb4,
    PNTC,
    Ps4,
    P4,
    P4Cb4,
    P4N4,
    P4N4T4,
    P4N4T4T4,
    P4N4LN4,
    P4Ns4LNs4,
    Ps4Ns4LNs4,
    Pb4Ns4LNs4,
    P4N4LN4PT4,
    P2T2,
    P2Ts2,
    Ps2Ts2,
    Pb2Ts2,
    DFVertex,
    DFsVertex,
    VMVertex,
    VMsVertex,
};

extern const std::map<std::string, VertexComponentPresets, std::less<>>
    StringToVertexComponentPresetEnum;

/// The predefined vertex layouts. Each is made at its first use, on any thread, and then shared.
///
/// A short name lists the attributes: P position, N normal, T texture coordinate, C colour, D
/// second texture coordinate, LN line vector, PT pattern vector. "s" means 16-bit, "b" 8-bit,
/// neither float; a digit is the component count (otherwise 3, or 2 for T). Nothing is padded.
class VertexComponentPreset {
public:
    using Layout = std::shared_ptr<VertexComponent>;

    /// The layout with that code. Throws `std::out_of_range` for an unassigned one.
    static const Layout& Get(VertexComponentPresets code);

    static const Layout& GetP();
    static const Layout& GetP2();
    static const Layout& GetN();
    static const Layout& GetC();
    static const Layout& GetT();
    static const Layout& GetPN();
    static const Layout& GetPT();
    static const Layout& GetPsT();
    static const Layout& GetPsTb();
    static const Layout& GetPTD();
    static const Layout& GetP4T();
    static const Layout& GetPNC();
    static const Layout& GetPNT();
    static const Layout& GetPsNsTs();
    static const Layout& GetPs4Ts();
    static const Layout& GetPs4Nb4();
    static const Layout& GetPNTC();
    static const Layout& GetPs4();
    static const Layout& GetP4();
    static const Layout& GetP4Cb4();
    static const Layout& GetP4N4();
    static const Layout& GetP4N4T4();
    static const Layout& GetP4N4T4T4();
    static const Layout& GetP4N4LN4();
    static const Layout& GetP4Ns4LNs4();
    static const Layout& GetPs4Ns4LNs4();
    static const Layout& GetPb4Ns4LNs4();
    static const Layout& GetP4N4LN4PT4();
    static const Layout& GetP2T2();
    static const Layout& GetP2Ts2();
    static const Layout& GetPs2Ts2();
    static const Layout& GetPb2Ts2();
    static const Layout& GetDFVertex();
    static const Layout& GetDFsVertex();
    static const Layout& GetVMVertex();
    static const Layout& GetVMsVertex();
    static const Layout& GetVMOVertex();
    static const Layout& GetVMOsVertex();
    static const Layout& GetP4Ts2Nb4Vertex();
    static const Layout& GetPs4Ts2Nb4Vertex();
    static const Layout& GetP4Ts2Vertex();
    static const Layout& GetPs4Ts2Vertex();
};

}  // namespace orvex::graphics::buffer
