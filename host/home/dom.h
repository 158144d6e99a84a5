// The few DOM reads of the emulator: documents of the platform's DOM class,
// element names, attributes and text, in UTF-8.
#pragma once

#include "contract/ce_compat.h"

#include <optional>
#include <string>

namespace home {

// A document loaded from `path`, or null with `error` as "PATH:LINE: reason"
// (or "PATH: reason" when no line is known).
IXMLDOMDocument* LoadXmlFile(const std::string& path, std::string* error);

std::string NodeName(IXMLDOMNode* node);
std::string NodeText(IXMLDOMNode* node);
std::optional<std::string> Attribute(IXMLDOMNode* node, const char* name);
// The first node that `path` selects below `node`, or null; the caller releases it.
IXMLDOMNode* SelectNode(IXMLDOMNode* node, const char* path);

} // namespace home
