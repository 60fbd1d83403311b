// fuzz-replay, the program of all fuzz targets in a build without libFuzzer:
//
//     fuzz-replay TARGET [FILE | FOLDER]...
//
// runs the target once on each file, and on each file of each folder in name order, as `-runs=0`
// does. Arguments that begin with "-" are libFuzzer's options, and are passed over.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Fuzz.h"
#include "Targets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            arguments.emplace_back(argv[i]);
        }
    }
    const auto target = arguments.empty()
                            ? orvex::fuzz::kTargets.end()
                            : std::ranges::find_if(orvex::fuzz::kTargets, [&](const auto& known) {
                                  return arguments.front() == known.name;
                              });
    if (target == orvex::fuzz::kTargets.end()) {
        std::fprintf(stderr, "usage: %s TARGET [FILE | FOLDER]..., with one of these targets:\n",
                     argv[0]);
        for (const auto& known : orvex::fuzz::kTargets) {
            std::fprintf(stderr, "  %s\n", known.name);
        }
        return 2;
    }

    std::vector<fs::path> inputs;
    for (const std::string& argument : std::span(arguments).subspan(1)) {
        if (fs::is_directory(argument)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(argument)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::ranges::sort(files);
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.emplace_back(argument);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "No inputs: give files, or folders of them.\n");
        return 2;
    }
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        if (!file.eof() && !file) {
            std::fprintf(stderr, "Cannot read %s\n", input.c_str());
            return 2;
        }
        std::fprintf(stderr, "Running %s (%zu bytes)\n", input.c_str(), bytes.size());
        // A copy of exactly the input's size, so that the address sanitizer sees a read past it.
        const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        target->run(copy.get(), bytes.size());
    }
    std::printf("Replayed %zu inputs of %s\n", inputs.size(), target->name);
    return 0;
}
