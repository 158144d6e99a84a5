// Set-up of the tests that put the registry in a file: a private temporary
// directory, and the in-memory registry back afterwards.
#pragma once

#include <ceplatform/registry.h>
#include <windows.h>

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace registry_test {

class RegistryFile : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_ + "/registry.sqlite3"; }
    void TearDown() override {
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        CeRegistryReopen();
    }

    static LONG UseRegistry(const std::string& path) {
        setenv("CE_REGISTRY_PATH", path.c_str(), 1);
        return CeRegistryReopen();
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    const qtp::test::TempDir temp_;
    const std::string dir_ = temp_.path();
    std::string path_;
};

} // namespace registry_test
