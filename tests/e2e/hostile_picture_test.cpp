// A server that sends pictures under ever new names, some declaring gigantic sizes in a few
// bytes: the client refuses those from their header and keeps the rest within its picture
// budget, and plays on.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/support/HostileFixture.h"
#include "platform/support/PngBytes.h"
#include "protocol/GameData.h"
#include "shell/Main.h"
#include "wire/myWriter.h"

namespace kvo::test {
namespace {

using namespace std::chrono_literals;

constexpr size_t MB = 1 << 20;

Frame pictureByName(const std::string& name, const std::vector<uint8_t>& png) {
  myWriter w;
  w.writeUTF(name);
  w.writeByte(1);
  w.writeInt(static_cast<int32_t>(png.size()));
  for (uint8_t b : png) w.writeByte(static_cast<int8_t>(b));
  return {cmd::toClient::IMAGE_BY_NAME, w.getData().value_or(ByteArray{})};
}

class HostilePictures : public HostileFixture {};

TEST_F(HostilePictures, GiganticAndEndlessPicturesStayWithinTheBudget) {
  enterThroughRelay();
  Main& m = v1();
  const std::vector<uint8_t> large = encodePng(2048, 2048);  // 16 MiB decoded
  relay->startFlood(
      [&](size_t i) {
        const std::string name = "anh" + std::to_string(i);
        return i % 2 ? pictureByName(name, large) : pictureByName(name, pngDeclaring(20000, 20000));
      },
      400, 6s);
  size_t mostHeld = 0;
  const size_t growth = runWhileFlooding([&] { mostHeld = std::max(mostHeld, m.gameData().pictureBudget.bytes()); });
  const HostileRelay::Flood flood = relay->finishFlood();
  RecordProperty("frames", std::to_string(flood.frames));
  RecordProperty("residentGrowthKiB", std::to_string(growth / 1024));
  EXPECT_GT(flood.frames, 20u);
  EXPECT_LE(mostHeld, GameData::MAX_BYTE_ANH);
  // The budget, what decoding holds for a moment (the decoded and the converted copy) and the
  // allocator's slack: far below the gigabytes 200 such pictures would take.
  expectBounded(growth, 2 * GameData::MAX_BYTE_ANH + 64 * MB, std::to_string(flood.frames) + " pictures");
  EXPECT_TRUE(logged("picture of 20000x20000 refused"));
  EXPECT_TRUE(keepsPlaying()) << "on " << screenOf(m);
}

}  // namespace
}  // namespace kvo::test
