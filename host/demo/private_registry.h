// The demo's registry: the one that CE_REGISTRY_PATH names, or else a file
// of its own in a temporary directory, so that a run never changes the
// user's registry.
#pragma once

#include <string>

class PrivateRegistry {
public:
    // Call before the first registry call of the process.
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }
    bool isPrivate() const { return !directory_.empty(); }

private:
    std::string path_;
    std::string directory_; // removed again at the end of the run
};
