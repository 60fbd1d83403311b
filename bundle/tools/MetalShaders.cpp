// Writes the Metal device's shader sources from the OpenGL ES pairs that the effect documents
// name, so that one set of shaders is kept. Each entry with "metal", "vp", "fp" and
// "vertex_preset" gets the file at "metal": a header that states the vertex record of the preset
// and the parameters that are the same for a whole view, then the two stages.
//
//     orvex-metal-shaders <effects folder> <output effects folder> <stamp file>

#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "graphics/buffer/VertexComponent.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/buffer/VertexSemantic.h"
#include "graphics/effect/EffectParameterType.h"

namespace {

namespace fs = std::filesystem;
using namespace orvex::graphics;

// Opened in binary mode so that the bytes arrive unchanged, line breaks included. A file that
// cannot be opened throws, and main turns that into an error line and exit code 1.
std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Joins a scalar name and the component count into a Metal type: three Float components give
// "float3", four UInt8 give "uchar4", and a single Int16 stays "short", without a number. A data
// type outside the switch throws, so no header is made with a wrong member type.
std::string MemberType(const buffer::VertexAttribute& attribute) {
    std::string scalar;
    switch (attribute.dataType) {
        case DataType::Float:
            scalar = "float";
            break;
        case DataType::Int16:
            scalar = "short";
            break;
        case DataType::UInt16:
            scalar = "ushort";
            break;
        case DataType::Int8:
            scalar = "char";
            break;
        case DataType::UInt8:
            scalar = "uchar";
            break;
        default:
            throw std::runtime_error("a vertex attribute of an unsupported type");
    }
    return attribute.count == 1 ? scalar : scalar + std::to_string(attribute.count);
}

/// The parameters that a view sets once for all its draws.
std::string PerViewNames() {
    using Type = effect::EffectParameterType;
    std::string names;
    // Each name brings its own leading space, so the list can follow "@per_view" directly in
    // Header.
    for (const auto& [name, type] : effect::StringToEffectParameterType) {
        // These types count as per-view whatever GetParameterSource answers for them; the others
        // are listed only if their source is the view.
        const bool reserved = type == Type::P || type == Type::V || type == Type::Vp ||
                              type == Type::InvP || type == Type::InvV ||
                              type == Type::TexelIncrement || type == Type::Viewport ||
                              type == Type::CameraLense;
        if (reserved || effect::GetParameterSource(type) == effect::ParameterSource::View) {
            names += " " + name;
        }
    }
    return names;
}

/// The layouts that meshes use but effect documents cannot otherwise name.
const buffer::VertexComponentPreset::Layout* FindUnnamed(const std::string& name) {
    using Preset = buffer::VertexComponentPreset;
    // The table holds getters instead of layouts, so a layout is asked for only once its name is
    // found. The getters return references, which is why the address handed out below does not
    // point to a temporary.
    static const std::map<std::string, const Preset::Layout& (*)()> unnamed = {
        {"VMOVertex", Preset::GetVMOVertex},
        {"P4Ts2Vertex", Preset::GetP4Ts2Vertex},
        {"Ps4Ts2Vertex", Preset::GetPs4Ts2Vertex}};
    const auto found = unnamed.find(name);
    return found != unnamed.end() ? &found->second() : nullptr;
}

// States the vertex record as text: one "@stride" line, one "@member" line with semantic, type and
// byte offset for each attribute, then "@per_view". A float3 at offset 0 ends its line with
// "float3 0".
std::string Header(const std::string& presetName) {
    const auto code = buffer::StringToVertexComponentPresetEnum.find(presetName);
    const auto* unnamed = FindUnnamed(presetName);
    if (code == buffer::StringToVertexComponentPresetEnum.end() && !unnamed) {
        throw std::runtime_error("an unknown vertex preset: " + presetName);
    }
    // The check above guarantees that code is valid whenever unnamed is null, so code->second is
    // never read from the end iterator. A name found in both tables takes the unnamed layout.
    const auto& layout = unnamed ? *unnamed : buffer::VertexComponentPreset::Get(code->second);
    std::ostringstream header;
    header << "@stride " << layout->getVertexSize() << "\n";
    for (const buffer::VertexAttribute& attribute : layout->getVertexAttributes()) {
        // A semantic without a name makes at() throw, which stops the run.
        header << "@member " << buffer::VertexSemanticToString.at(attribute.semantic) << " "
               << MemberType(attribute) << " " << attribute.offset << "\n";
    }
    header << "@per_view" << PerViewNames() << "\n";
    return header.str();
}

void Write(const fs::path& effects, const fs::path& output, const Json::Value& entry) {
    const std::string target = entry["metal"].asString();
    // The whole text is put together before the output is touched, so an unknown preset or an
    // unreadable shader throws while an earlier output file is still intact. Shader names are
    // relative to the effects folder, not to the document's own, and get ".glsl" added; the
    // "metal" name is used as it stands.
    const std::string text = "// Made from " + entry["vp"].asString() + " and " +
                             entry["fp"].asString() + " by the build.\n" +
                             Header(entry["vertex_preset"].asString()) + "@vertex\n" +
                             Read(effects / (entry["vp"].asString() + ".glsl")) + "@fragment\n" +
                             Read(effects / (entry["fp"].asString() + ".glsl"));
    const fs::path path = output / target;
    // An output stream does not create folders, so missing ones are made first; existing ones are
    // no error.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: orvex-metal-shaders <effects> <output effects> <stamp>\n";
        return 1;
    }
    try {
        const fs::path effects = argv[1], output = argv[2];
        // Looks one level deep only. A plain file among the folders is passed over too, since no
        // "effect" can exist below it.
        for (const auto& folder : fs::directory_iterator(effects)) {
            const fs::path document = folder.path() / "effect";
            if (!fs::exists(document)) {
                continue;
            }
            Json::Value entries;
            std::istringstream text(Read(document));
            Json::CharReaderBuilder reader;
            std::string errors;
            if (!Json::parseFromStream(reader, text, &entries, &errors)) {
                throw std::runtime_error(document.string() + ": " + errors);
            }
            // Walks the values alone, so the document may be an array or an object with named
            // entries.
            for (const Json::Value& entry : entries) {
                if (entry.isMember("metal") && entry.isMember("vp") && entry.isMember("fp")) {
                    Write(effects, output, entry);
                }
            }
        }
        // Reached only after all documents went through: an exception jumps past it, so a failed
        // run leaves the stamp as it was, though shaders written before the failure stay.
        std::ofstream(argv[3]) << "";
    } catch (const std::exception& error) {
        std::cerr << "orvex-metal-shaders: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
