/*
 * Checks that the chosen network protocol outlives a restart of the client. Restart() builds
 * Preferences from a file in a temporary directory and hands it to NetConfig, which then loads its
 * choice. NetConfig is shared static state, so it is reset before and after each test.
 */
#include "shell/PlatformNetPreferences.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "net/NetConfig.h"
#include "platform/Preferences.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

class ChoiceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/kvo-net-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    NetConfig::DatLaiMacDinh();
    mSystem::setLogSink([](std::string_view) {});
  }
  void TearDown() override {
    NetConfig::DatLaiMacDinh();
    mSystem::setLogSink({});
    std::filesystem::remove_all(dir);
  }
  // A fresh start: preferences read back from the file, configuration loaded anew.
  std::unique_ptr<Preferences> Restart() {
    auto prefs = std::make_unique<Preferences>(dir / "prefs.json");
    NetConfig::DatLaiMacDinh();
    NetConfig::SetPreferences(std::make_shared<PlatformNetPreferences>(*prefs));
    NetConfig::Nap();
    return prefs;
  }
  std::filesystem::path dir;
};

TEST_F(ChoiceFile, ChoiceSurvivesARestartAndForgettingItToo) {
  {
    // The block destroys this Preferences object before the next Restart(), so just the file can
    // carry the choice over.
    auto prefs = Restart();
    EXPECT_FALSE(NetConfig::DaChon());
    NetConfig::Chon(GiaoThucMang::WSS);
  }
  {
    auto prefs = Restart();
    EXPECT_TRUE(NetConfig::DaChon());
    EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
    EXPECT_EQ(prefs->getInt(NetConfig::KHOA_LUU), 1);
    NetConfig::QuenLuaChon();
  }
  auto prefs = Restart();
  EXPECT_FALSE(NetConfig::DaChon());
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
}

TEST_F(ChoiceFile, NonIntegerStoredValueCountsAsChosenTcp) {
  {
    Preferences prefs(dir / "prefs.json");
    // The key exists, so a choice counts as made, but the text "1" is not read as the integer 1
    // that means WSS.
    prefs.setString(NetConfig::KHOA_LUU, "1");
    prefs.save();
  }
  auto prefs = Restart();
  EXPECT_TRUE(NetConfig::DaChon());
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
}

}  // namespace
}  // namespace kvo
