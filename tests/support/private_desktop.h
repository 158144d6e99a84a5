// Each test process gets a desktop of its own below the one the test
// settings name, so that tests run side by side do not see each other's
// windows (or take each other's foreground). The programs a test starts
// inherit it. Include this header in exactly one source of an executable.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace user_test {

class PrivateDesktop : public ::testing::Environment {
public:
    // suffix lengthens the path (a long path is a case of its own).
    explicit PrivateDesktop(std::string suffix = "") : suffix_(std::move(suffix)) {}

    void SetUp() override {
        const char* base = std::getenv("CE_DESKTOP_DIR");
        ASSERT_NE(base, nullptr) << "the test settings name a desktop";
        top_ = std::string(base) + "/p" + std::to_string(getpid());
        std::string path = top_ + (suffix_.empty() ? "" : "/" + suffix_);
        setenv("CE_DESKTOP_DIR", path.c_str(), 1);
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

private:
    std::string suffix_;
    std::string top_;
};

} // namespace user_test
