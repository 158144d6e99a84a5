// Access to the recorded run-time library answers (tests/vectors/crt_wide.json).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/wide_text.h"
#include "support/wtext.h"

namespace crt_test {

// The recording: one entry per run-time library in "dlls".
inline const nlohmann::json& Vectors() {
    static const nlohmann::json vectors = [] {
        const char* dir = std::getenv("QTP_VECTORS_DIR");
        std::ifstream in(std::string(dir ? dir : "tests/vectors") + "/crt_wide.json");
        EXPECT_TRUE(in.good()) << "crt_wide.json not found; is QTP_VECTORS_DIR set?";
        return in.good() ? nlohmann::json::parse(in) : nlohmann::json::object();
    }();
    return vectors;
}

// Every recorded case of one function, with the library that answered it.
template <class Visit>
void ForEachCase(const char* function, Visit visit) {
    int cases = 0;
    for (const auto& dll : Vectors().value("dlls", nlohmann::json::array())) {
        const auto& list = dll.at(function);
        for (std::size_t i = 0; i < list.size(); ++i, ++cases) {
            SCOPED_TRACE(dll.at("dll").get<std::string>() + " " + function + "[" + std::to_string(i) + "] " +
                         list[i].dump());
            visit(list[i]);
        }
    }
    EXPECT_GT(cases, 0) << "no recorded case of " << function;
}

inline WText U16(const nlohmann::json& text) { return qtp::test::Wide(text.get<std::string>()); }

} // namespace crt_test
