// A setting (environment variable) changed for one scope and put back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace user_test {

class Setting {
public:
    // A null value clears the setting.
    Setting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Setting() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace user_test
