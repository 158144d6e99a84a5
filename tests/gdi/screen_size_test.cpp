// The CE_SCREEN_SIZE setting's form.
#include "gdi/objects.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program. The spawning test below reads it to
// build the child's environment.
extern char** environ;

TEST(ScreenSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        LONG width, height;  // 0: refused
    };
    // The upper limit is tried from both sides: 16384 passes and 16385 does not. A trailing space
    // is refused as well, so the whole text has to be a size, and 99999999999 does not fit in 32
    // bits.
    const Case cases[] = {
        {"176x220", 176, 220}, {"240X320", 240, 320},
        {"1x1", 1, 1},         {"16384x16384", 16384, 16384},
        {"0x220", 0, 0},       {"176x0", 0, 0},
        {"16385x10", 0, 0},    {"-5x10", 0, 0},
        {"176", 0, 0},         {"176x", 0, 0},
        {"x220", 0, 0},        {"176x220 ", 0, 0},
        {"176*220", 0, 0},     {"", 0, 0},
        {"abcxdef", 0, 0},     {"99999999999x1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<SIZE> size = ce::gdi::ParseScreenSize(c.text);
        // The width alone marks a refused row, so a row such as "176x0" has to carry 0 for both
        // numbers.
        if (c.width == 0) {
            EXPECT_FALSE(size);
            continue;
        }
        // The ASSERT ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(size);
        EXPECT_EQ(size->cx, c.width);
        EXPECT_EQ(size->cy, c.height);
    }
    EXPECT_FALSE(ce::gdi::ParseScreenSize(nullptr));
}

// A fresh process takes its screen from CE_SCREEN_SIZE, and the default for
// a value that is not a size.
TEST(ScreenSize, AProcessStartsWithTheScreenOfItsEnvironment) {
    struct Case {
        const char* value;
        const char* printed;
    };
    const Case cases[] = {{"240x320", "240x320"}, {"320X240", "320x240"}, {"big", "176x220"}, {"", "176x220"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The setting goes in first and an inherited one is filtered out below, so the child sees
        // exactly one CE_SCREEN_SIZE.
        std::vector<std::string> env = {std::string("CE_SCREEN_SIZE=") + c.value};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("CE_SCREEN_SIZE=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        // These pointers lead into the strings of env, so env must not change again until the
        // child has been spawned.
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);

        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char path[] = GDI_SCREEN_PROBE_PATH;
        char* argv[] = {path, nullptr};
        pid_t child = 0;
        int rc = posix_spawn(&child, path, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its own write end, or the read loop would never see the end of
        // the pipe.
        close(out[1]);
        ASSERT_EQ(rc, 0);
        std::string printed;
        char chunk[64];
        // The pipe is drained before waitpid, so a child that fills it cannot block while the
        // parent waits for it.
        for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(printed, std::string(c.printed) + "\n");
    }
}
