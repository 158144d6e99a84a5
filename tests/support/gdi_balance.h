// A fixture for tests that draw: every test ends with as many GDI objects and
// device contexts as it began with.
#pragma once

#include <windows.h>

#include "support/gdi_count.h"

#include <gtest/gtest.h>

namespace qtp::test {

class GdiBalanceTest : public testing::Test {
protected:
    void SetUp() override {
        objects_ = GdiObjectCount();
        dcs_ = GdiDcCount();
    }
    void TearDown() override {
        EXPECT_EQ(GdiObjectCount(), objects_) << "GDI objects leaked";
        EXPECT_EQ(GdiDcCount(), dcs_) << "device contexts leaked";
    }

private:
    DWORD objects_ = 0;
    DWORD dcs_ = 0;
};

} // namespace qtp::test
