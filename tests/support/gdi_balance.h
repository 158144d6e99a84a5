// A fixture for tests that draw: every test ends with as many GDI objects and
// device contexts as it began with.
#pragma once

#include <windows.h>

#include <ceplatform/gdi.h>

#include <gtest/gtest.h>

namespace qtp::test {

class GdiBalanceTest : public testing::Test {
protected:
    void SetUp() override {
        objects_ = CeGdiObjectCount();
        dcs_ = CeGdiDcCount();
    }
    void TearDown() override {
        EXPECT_EQ(CeGdiObjectCount(), objects_) << "GDI objects leaked";
        EXPECT_EQ(CeGdiDcCount(), dcs_) << "device contexts leaked";
    }

private:
    DWORD objects_ = 0;
    DWORD dcs_ = 0;
};

} // namespace qtp::test
