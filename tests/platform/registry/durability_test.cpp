// A writer killed with SIGKILL at random points, round after round: every
// value whose write it saw acknowledged is there with its data, the file
// stays sound, and the next writer is not locked out by the dead one.
#include "platform/registry/file_fixture.h"
#include "platform/registry/registry_fixture.h"
#include "platform/registry/two_process_signals.h"

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

extern char** environ;

namespace registry_test {
namespace {

// A writer process and the numbers it acknowledged, read from its pipe.
class Writer {
public:
    explicit Writer(int round) {
        int ends[2];
        if (pipe(ends) != 0) return;
        std::string number = std::to_string(round);
        char* argv[] = {const_cast<char*>(REGISTRY_ENDLESS_WRITER), number.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        if (posix_spawn(&pid_, REGISTRY_ENDLESS_WRITER, &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        pipe_ = ends[0];
    }
    ~Writer() {
        if (pid_) Kill();
        if (pipe_ >= 0) close(pipe_);
    }

    bool Started() const { return pid_ != 0 && pipe_ >= 0; }

    // Reads acknowledgements until there are `count` of them; false when the
    // writer ended before.
    bool WaitFor(std::size_t count) {
        while (acknowledged_.size() < count) {
            if (!ReadSome()) return false;
        }
        return true;
    }

    // Kills the writer and reads what it acknowledged before it died.
    void Kill() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        while (ReadSome()) {
        }
    }

    const std::vector<DWORD>& Acknowledged() const { return acknowledged_; }

private:
    bool ReadSome() {
        char buffer[4096];
        ssize_t n = read(pipe_, buffer, sizeof(buffer));
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                pending_.push_back(buffer[i]);
                continue;
            }
            acknowledged_.push_back(static_cast<DWORD>(std::stoul(pending_)));
            pending_.clear();
        }
        return true;
    }

    pid_t pid_ = 0;
    int pipe_ = -1;
    std::string pending_;  // a line not yet ended: its write was not acknowledged
    std::vector<DWORD> acknowledged_;
};

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

using Durability = RegistryFile;

TEST_F(Durability, KilledWritersLoseNoAcknowledgedValue) {
    constexpr int kRounds = 20;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Writer writer(round);
        ASSERT_TRUE(writer.Started());
        // The writer after a killed one gets its first write through at once.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(writer.WaitFor(1)) << "the writer was locked out";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ASSERT_TRUE(writer.WaitFor(std::uniform_int_distribution<std::size_t>(1, 60)(random)));
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));  // into the middle of a write
        writer.Kill();

        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Durability", 0, KEY_READ, &key), ERROR_SUCCESS);
        const std::u16string prefix = Numbered(u"", round) + u"-";
        for (DWORD i : writer.Acknowledged()) {
            std::u16string name = Numbered(prefix.c_str(), static_cast<int>(i));
            ReadValue read = GetValue(key, name.c_str());
            ASSERT_EQ(read.status, ERROR_SUCCESS) << "value " << i << " was acknowledged and is gone";
            ASSERT_TRUE(read.data == DurableData(i)) << "value " << i << " came back changed";
            HKEY sub = nullptr;
            ASSERT_EQ(RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS) << "key " << i;
            RegCloseKey(sub);
        }
        RegCloseKey(key);
        ASSERT_EQ(IntegrityCheck(path_), "ok");
    }
}

} // namespace
} // namespace registry_test
