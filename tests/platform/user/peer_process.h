// The window peer as the cross-process tests start it, and what they share.
#pragma once

#include "support/child_process.h"
#include "support/proc_file.h"
#include "platform/user/peer_messages.h"

#include <ceplatform/desktop.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace user_test {

using qtp::test::ChildProcess;
using qtp::test::ProcessState;

inline std::string DesktopDir() {
    char path[4096];
    return CeGetDesktopDirectory(path, sizeof path) ? path : "";
}

// The desktop's files whose names start with the prefix.
inline std::vector<std::string> DesktopFiles(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(DesktopDir())) {
        std::string name = item.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Peer : public ::testing::Test {
protected:
    // Starts a peer with a window of that title and answers the window.
    HWND StartPeer(const char16_t* title, const std::vector<std::string>& options = {}) {
        return StartPeerIn(peer_, title, options);
    }

    static HWND StartPeerIn(ChildProcess& peer, const char16_t* title, const std::vector<std::string>& options = {}) {
        std::string narrow(title, title + std::char_traits<char16_t>::length(title));
        std::vector<std::string> arguments{narrow};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_TRUE(peer.Start(WINDOW_PEER, arguments));
        EXPECT_EQ(peer.ReadLine(), "ready");
        return FindWindowW(u"PeerClass", title);
    }

    ChildProcess peer_;
};

} // namespace user_test
