/*
 * Picks the registry file for the process: a CE_REGISTRY_PATH already set is kept, otherwise a new
 * temporary directory is made and announced through that variable, and the destructor removes only
 * that directory.
 */
#include "host/demo/private_registry.h"

#include <stdlib.h>

#include <filesystem>

PrivateRegistry::PrivateRegistry() {
    if (const char* given = getenv("CE_REGISTRY_PATH")) {
        path_ = given;
        return;
    }
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "qtp-demo-XXXXXX").string();
    // Fills in the X's in place; on failure both members stay empty.
    if (!mkdtemp(pattern.data())) return;
    directory_ = pattern;
    path_ = directory_ + "/registry.sqlite3";
    setenv("CE_REGISTRY_PATH", path_.c_str(), 1);
}

PrivateRegistry::~PrivateRegistry() {
    if (directory_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(directory_, ec);
}
