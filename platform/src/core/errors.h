// The one place where failures of the host system and of the libraries
// behind the services become Win32 error numbers and HRESULTs, and where the
// calling thread's last error lives.
#pragma once

#include <windows.h>

namespace ce {

// Win32 error number for an errno value.
DWORD ErrorFromErrno(int err);

// Win32 error number for an SQLite result code (primary or extended).
LONG ErrorFromSqlite(int code);

// HRESULT for a libxml2 error code (parser, encoding or XPath): what the XML
// DOM reports for a document it could not load or a selection it could not
// make. S_OK for XML_ERR_OK.
HRESULT HresultFromXmlError(int code);

// HRESULT for a Win32 error number (HRESULT_FROM_WIN32).
HRESULT HresultFromError(DWORD error);

} // namespace ce
