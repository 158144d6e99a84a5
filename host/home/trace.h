// The emulator's record of a run: one readable line per event on standard
// output, with the emulated time, and, when a file is given, the same
// events as JSON lines ({"t": ms, "kind": ..., "text": ..., fields...,
// "wall_ms": real ms since the start}). Used on the host thread only.
#pragma once

#include <windows.h>

#include "host/common/hresult_text.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace home {

struct TraceField {
    std::string key;
    std::string value;
    bool number = false;
};

inline TraceField Text(const std::string& key, const std::string& value) { return {key, value, false}; }
inline TraceField Number(const std::string& key, long long value) { return {key, std::to_string(value), true}; }

class Trace {
public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Nothing is written until Open; `error` names the file.
    bool OpenJson(const std::string& path, std::string* error);
    // Closes the file; false, with `error` naming it, when a line of it
    // could not be written (a full disk).
    bool CloseJson(std::string* error);
    // Emulated time counts from here; before it every event is at 0.
    void StartClock();
    DWORD Now() const;

    // Answers the time the event is given.
    DWORD Add(const std::string& kind, const std::string& text, const std::vector<TraceField>& fields = {});
    // An event that happened earlier, at `at` (emulated ms).
    DWORD AddAt(DWORD at, const std::string& kind, const std::string& text, const std::vector<TraceField>& fields = {});
    // A warning goes to standard error as well.
    void Warn(const std::string& text);
    // So does an error, which fails the run.
    void Error(const std::string& text);

private:
    std::FILE* json_ = nullptr;
    std::string path_;
    std::string lost_; // why a line was lost, once one was
    bool clockStarted_ = false;
    DWORD start_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
};

} // namespace home
