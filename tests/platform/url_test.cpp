// Only http and https addresses reach the browser.
#include <gtest/gtest.h>

#include "platform/UrlOpener.h"
#include "platform/base/mSystem.h"
#include "platform/support/HeadlessFixture.h"

namespace kvo::test {
namespace {

// The check is strict about form: the scheme must be in lower case and at the very start, a host
// must follow the slashes, and spaces, line breaks and overlong addresses are refused.
TEST(UrlTest, OnlyPlainHttpAndHttpsAddressesOpen) {
  const std::pair<std::string, bool> cases[] = {
      {"https://kovara.vn", true},
      {"http://kovara.vn/tin-tuc?id=1#a", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://kovara.vn", false},
      {"https://", false},
      {"https:///path", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {"-https://a", false},
      {"", false},
      {"https://" + std::string(3000, 'a'), false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(isOpenableUrl(url), ok) << url;
}

class OpenUrl : public HeadlessFixture {};

TEST_F(OpenUrl, RefusedAddressesNeverReachTheLauncherAndAreLogged) {
  std::vector<std::string> launched, lines;
  EngineConfig config;
  config.dataDir = config.resourcesDir = dir.path();
  // The launcher only records the address, so no browser starts. Its true is what lets openUrl
  // report success below.
  config.urlLauncher = [&](const std::string& url) {
    launched.push_back(url);
    return true;
  };
  std::string error;
  // The launcher is part of the configuration given at creation, so the engine made by the fixture
  // is replaced with one that has it.
  engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
  ASSERT_TRUE(engine) << error;
  mSystem::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_FALSE(engine->openUrl("file:///etc/passwd"));
  EXPECT_TRUE(engine->openUrl("https://kovara.vn"));
  mSystem::setLogSink({});
  EXPECT_EQ(launched, std::vector<std::string>{"https://kovara.vn"});
  // The refused address gives one line and the opened one none.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos);
}

}  // namespace
}  // namespace kvo::test
