#pragma once
// What the simulator tests of the ports share: the signed-in user of a fresh tree with the
// simulator's network log-on, and a package-tracking request for the demo's delivered parcel.
#include "tests/link/LinkFixture.h"

inline QByteArray DeliveredParcelRequest() {
  const QByteArray tracking = "1Z4A7E2W0312345677";
  return "PT2206" + QByteArray("4X2Y87").leftJustified(10, ' ') +
         QByteArray("00").leftJustified(12, ' ') + 'T' + QByteArray::number(tracking.size()) +
         tracking;
}

class SimulatorUserTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(PrepareSimulatorUser(tree)); }
  void TearDown() override { ResetLinkState(); }

  LinkTree tree;
  platform::ScriptedMessageBoxes boxes;
};
