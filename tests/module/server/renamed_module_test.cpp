// Registration of the module loaded under another file name: it looks
// itself up by its own name, does not find itself, and fails half-way.
// Its own executable, so that no test has loaded the module by its name.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "contract/class_id.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/exported.h"
#include "support/registry_read.h"
#include "support/wide_text.h"

#include <filesystem>

namespace {

using namespace qtp::test;

TEST(RenamedModule, RegistrationFailsLeavingTheClassKeyAndAnEmptyServerKey) {
    ASSERT_FALSE(GetModuleHandleW(TEXT("QTP_HomePlugin.dll"))) << "the premise: the module is not loaded";
    TempDir dir;
    std::string copy = dir.path() + "/OtherPlugin.dll";
    std::filesystem::copy_file(BinFile("QTP_HomePlugin.dll"), copy);
    HMODULE module = LoadLibraryW(Wide(copy).c_str());
    ASSERT_TRUE(module) << "error " << GetLastError();
    auto registerServer = Exported<HRESULT(STDAPICALLTYPE*)()>(module, "DllRegisterServer");
    ASSERT_TRUE(registerServer);

    EXPECT_EQ(registerServer(), E_FAIL);

    RegistryValue name = ReadDefaultValue(PLAYER_ROW_PLUGIN_CLASS_KEY);
    EXPECT_EQ(name.status, ERROR_SUCCESS);
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.size, 22u);
    RegistryValue server = ReadDefaultValue(PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32"));
    EXPECT_EQ(server.status, ERROR_FILE_NOT_FOUND) << "the key is there, its value is not";
    EXPECT_TRUE(KeyExists(PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32")));
}

} // namespace
