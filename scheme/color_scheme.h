// ColorScheme: the phone's current colour scheme, read for one batch of
// lookups.
//
// The constructor finds the scheme file through the registry
// (HKEY_CURRENT_USER\ControlPanel\Home: "ColorScheme" names a colour-scheme
// file, or, when that holds no text, "Scheme" names a home-screen file),
// loads it and selects its scheme element. LookupColor then answers the
// colour of the first `color` child of that element whose "name" matches,
// without regard to case. Nothing is cached: every construction reads the
// registry and the file again, so callers group their lookups under one.
#pragma once

#include "scheme/xml_document.h"

// Results of LookupColor besides 0 (found) and 87 (a null name, or a value
// that is not seven characters long).
enum ColorLookupResult {
    ColorSchemeNotReady = -1,
    ColorListUnavailable = -2,
    ColorNotFound = -3,
};

class ColorScheme : public XmlDocument {
public:
    ColorScheme();
    ~ColorScheme() override;

    // Writes colour only when it answers 0. An empty name finds nothing.
    int LookupColor(const WCHAR* name, COLORREF& colour);

    // "#RRGGBB" (the lead character is not examined) into colour: 0, or 87
    // for a null text or one that is not exactly seven characters long, when
    // colour is left as it was. A character that is no hexadecimal digit
    // counts as 0.
    static int ParseHexColor(const WCHAR* text, COLORREF& colour);
    // The value of the first count hexadecimal digits, most significant
    // first; 0 for a count of 0 or less. The value is kept modulo 2^32: eight
    // digits fill the 32 bits (FFFFFFFF answers -1), and of a longer run only
    // the last eight digits count.
    static int HexDigitsToInt(const WCHAR* digits, int count);

    // 1 when the file was loaded and its scheme element selected.
    int ready;
    // The selected scheme element; owned.
    IXMLDOMNode* schemeNode;
};
