#pragma once
// The demo host's data set, loaded once per test program.
#include "hostsim/HostData.h"

#include <gtest/gtest.h>

namespace responsetest {

inline const hostsim::HostData &Demo() {
  static const hostsim::HostData data = [] {
    QString error;
    auto loaded = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), &error);
    EXPECT_TRUE(loaded) << error.toStdString();
    return loaded.value_or(hostsim::HostData{});
  }();
  return data;
}

} // namespace responsetest
