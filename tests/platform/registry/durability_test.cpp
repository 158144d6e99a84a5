// A writer killed with SIGKILL at random points, round after round: every
// value whose write it saw acknowledged is there with its data, the file
// stays sound, and the next writer is not locked out by the dead one.
#include "platform/registry/file_fixture.h"
#include "platform/registry/registry_fixture.h"
#include "platform/registry/two_process_signals.h"
#include "support/child_process.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace registry_test {
namespace {

// A writer process and the numbers it acknowledged, a line each.
class Writer {
public:
    explicit Writer(int round) : started_(child_.Start(REGISTRY_ENDLESS_WRITER, {std::to_string(round)})) {}

    bool Started() const { return started_; }

    // Reads acknowledgements until there are `count` of them; false when the
    // writer ended before.
    bool WaitFor(std::size_t count) {
        while (acknowledged_.size() < count) {
            if (!ReadOne()) return false;
        }
        return true;
    }

    // Kills the writer and reads what it acknowledged before it died.
    void Kill() {
        child_.Kill(SIGKILL);
        child_.Reap();
        while (ReadOne()) {
        }
    }

    const std::vector<DWORD>& Acknowledged() const { return acknowledged_; }

private:
    // A line not ended was a write not acknowledged: it is never read.
    bool ReadOne() {
        std::optional<std::string> line = child_.ReadLine();
        if (!line) return false;
        acknowledged_.push_back(static_cast<DWORD>(std::stoul(*line)));
        return true;
    }

    qtp::test::ChildProcess child_;
    const bool started_;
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
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random)); // into the middle of a write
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
