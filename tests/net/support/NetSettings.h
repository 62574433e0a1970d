#pragma once
// Fixture: every test starts from the default network settings with a short connect limit
// and a silent log, and leaves the defaults behind.
#include <gtest/gtest.h>

#include <string_view>

#include "net/NetConfig.h"
#include "platform/base/mSystem.h"

namespace kvo::test {

class NetSettings : public ::testing::Test {
 protected:
  explicit NetSettings(int connectLimitMs = 5000) : connectLimitMs_(connectLimitMs) {}
  void SetUp() override {
    NetConfig::DatLaiMacDinh();
    NetConfig::SetTcpHanChoKetNoiMs(connectLimitMs_);
    mSystem::setLogSink([](std::string_view) {});
  }
  void TearDown() override {
    mSystem::setLogSink({});
    NetConfig::DatLaiMacDinh();
  }

 private:
  int connectLimitMs_;
};

}  // namespace kvo::test
