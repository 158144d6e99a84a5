// The name of an HRESULT that the programs report, or its hexadecimal value.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

inline std::string HResultText(HRESULT hr) {
    struct Known {
        HRESULT hr;
        const char* name;
    } const known[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_POINTER, "E_POINTER"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    };
    for (const Known& k : known)
        if (k.hr == hr) return k.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// "E_FAIL (0x80004005)", or the value alone when it has no name here.
inline std::string HResultNameAndValue(HRESULT hr) {
    char value[16];
    std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(hr));
    std::string name = HResultText(hr);
    return name == value ? name : name + " (" + value + ")";
}
