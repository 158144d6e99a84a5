// The emulator's command line. See kUsage for every option.
#pragma once

#include "host/home/host_system.h"

#include <optional>
#include <string>
#include <vector>

namespace home {

struct SchemeChoice {
    std::string name; // what scheme:NAME in a key script and the trace call it
    std::string file;
};

struct Options {
    bool help = false;
    std::string layout;                // the home layout
    std::vector<SchemeChoice> schemes; // the first is in force at the start
    std::string keys;                  // the key script's text
    bool keysGiven = false;
    bool interactive = false;
    int zoom = 2; // pixels per screen pixel in the pictures and the window
    bool zoomGiven = false;
    int boots = 2;    // boots of the phone; the key script runs in the last
    std::string date; // the clock's start, YYYY-MM-DDTHH:MM; empty: now
    std::string out = "qtp-home-output";
    std::string trace; // JSON lines, when given
    std::string state; // keeps the world across runs, when given
    bool fresh = false;
    bool checkPersistence = false;
    DeviceSettings device;
    std::string deviceName = "4.2";
    double speed = 10;
    bool speedGiven = false;
    // A script without --speed runs on emulated time.
    bool emulatedTime = false;
    std::string module;  // the module's file
    std::string install; // a CE installation cabinet to install first
    std::string player;  // the stand-in player's program
};

// The demo's key script: each glyph after its key and gone again, a scheme
// change, and the selection moving on and off the plug-in's row.
extern const char kDemoKeys[];

// Defaults come from the program's and the samples' folders. A failure
// names the option.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* error);

extern const char kUsage[];

// The run's settings as the contact sheet's header tells them, a line each.
std::vector<std::string> SheetHeader(const Options& options);

} // namespace home
