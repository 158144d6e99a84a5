// Tests with the stand-in player program: a registry file of their own
// where the player's shell names are mapped, the player's log, and no
// player left running afterwards.
#pragma once

#include "support/child_process.h"
#include "support/proc_file.h"
#include "support/temp_dir.h"

#include <ceplatform/registry.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace player_test {

class PlayerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_ + "/player.log";
        setenv("CE_REGISTRY_PATH", (dir_ + "/registry.sqlite3").c_str(), 1);
        ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    }

    void TearDown() override {
        // A player left by a failed test does not outlive it.
        if (HWND player = FindWindowW(nullptr, u"Quillon Tunes")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(player, &pid);
            if (pid != 0 && pid != GetCurrentProcessId()) kill(static_cast<pid_t>(pid), SIGKILL);
        }
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        CeRegistryReopen();
    }

    // Runs the player program to its end; answers its exit status.
    static int RunPlayer(const std::vector<std::string>& arguments) {
        qtp::test::ChildProcess program;
        if (!program.Start(QTP_PLAYER, arguments)) return -1;
        while (program.ReadLine()) {
        }
        int status = program.Reap();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The log's lines once it has at least `count` (within a generous bound).
    std::vector<std::string> WaitForLines(std::size_t count) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 4000; ++i) {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines;
    }

    // Waits (within a bound) until the process has ended and been reaped.
    static bool WaitUntilGone(DWORD pid) {
        for (int i = 0; i < 4000; ++i) {
            if (qtp::test::ProcessState(static_cast<pid_t>(pid)) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    const qtp::test::TempDir temp_;
    const std::string dir_ = temp_.path();
    std::string log_;
};

} // namespace player_test
