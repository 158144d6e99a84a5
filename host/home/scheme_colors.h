// The host's own colours, by name, from a colour-scheme file
// (<colorscheme><scheme><color name="..." value="#RRGGBB"/>...) or a
// home-screen file (<home><scheme>...).
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace home {

class SchemeColors {
public:
    // An unreadable file leaves no colours and answers false with `error`.
    bool Load(const std::string& path, std::string* error);
    // Names match without regard to case; an unknown name gives `fallback`.
    COLORREF Get(const std::string& name, COLORREF fallback) const;
    // Every colour, by its name in capitals.
    const std::map<std::string, COLORREF>& all() const { return colours_; }
    // The last file loaded was a home-screen file.
    bool isHomeFile() const { return homeFile_; }

private:
    std::map<std::string, COLORREF> colours_;
    bool homeFile_ = false;
};

} // namespace home
