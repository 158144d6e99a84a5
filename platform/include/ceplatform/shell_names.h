// Where ShellExecuteExW looks shell names up: the key
// HKEY_LOCAL_MACHINE\<CE_SHELL_NAMES_KEY>\NAME maps ":NAME" to
//   Program    REG_SZ        the program's path
//   Arguments  REG_SZ        its first arguments, split at spaces outside
//                            double quotes, or
//              REG_MULTI_SZ  one argument per text (optional)
#pragma once

#define CE_SHELL_NAMES_KEY u"Software\\Quillon\\ShellNames"
