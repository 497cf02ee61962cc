#pragma once
// A private installation directory with one user made current.
#include "profile/ProfileStore.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

class ProfileFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.IsValid());
    ASSERT_TRUE(tree.MakeDir("DAT/NTEST01/TMP"));
    profile::SetCurrentUserId("NTEST01");
  }
  void TearDown() override { profile::SetCurrentUserId(QString()); }
  testsupport::TempTree tree;
};
