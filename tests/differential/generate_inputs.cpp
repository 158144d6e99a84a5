// Inputs for the differential probes, from a seeded generator and from
// files (the fuzz corpora):
//   qtp-differential-inputs FAMILY SEED COUNT [FILE...]
// writes COUNT generated lines for FAMILY ("variant", "format", "dom", "registry", "window" or
// "text"), then lines
// made from each FILE's bytes. The same seed gives the same lines.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "differential/input_shapes.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s variant|format|dom|registry|window|text SEED COUNT [FILE...]\n", argv[0]);
        return 2;
    }
    const std::string family = argv[1];
    qtp::differential::Shapes shapes(std::strtoull(argv[2], nullptr, 10));
    const unsigned long count = std::strtoul(argv[3], nullptr, 10);
    using Shapes = qtp::differential::Shapes;
    struct Family {
        const char* name;
        std::string (Shapes::*generated)();
        std::string (Shapes::*fromBytes)(const std::string&);
    };
    static const Family kFamilies[] = {{"variant", &Shapes::VariantLine, &Shapes::VariantLinesFrom},
                                       {"format", &Shapes::FormatLine, &Shapes::FormatLinesFrom},
                                       {"dom", &Shapes::DomLine, &Shapes::DomLinesFrom},
                                       {"registry", &Shapes::RegistryLine, &Shapes::RegistryLinesFrom},
                                       {"window", &Shapes::WindowLine, &Shapes::WindowLinesFrom},
                                       {"text", &Shapes::TextLine, &Shapes::TextLinesFrom}};
    std::string (Shapes::*generated)() = nullptr;
    std::string (Shapes::*fromBytes)(const std::string&) = nullptr;
    for (const Family& f : kFamilies) {
        if (family == f.name) {
            generated = f.generated;
            fromBytes = f.fromBytes;
        }
    }
    if (!generated) {
        std::fprintf(stderr, "%s: no family %s\n", argv[0], family.c_str());
        return 2;
    }
    std::string out;
    for (unsigned long i = 0; i < count; ++i) out += (shapes.*generated)() + "\n";
    for (int i = 4; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        out += (shapes.*fromBytes)(std::string(std::istreambuf_iterator<char>(file), {}));
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
