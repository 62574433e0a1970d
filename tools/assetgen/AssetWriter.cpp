#include "AssetWriter.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "world/formats/GameContent.h"
#include "world/formats/SoundSynth.h"
#include "world/formats/WorldData.h"

namespace kvo::tools {

namespace fs = std::filesystem;
using formats::WorldData;
using picture::colourFor;
using picture::Rgba;

void AssetWriter::writeAll() {
  writeMaps();
  writeTiles();
  writeSprites();
  writeInterface();
  writeInfo();
  writeSounds();
}

void AssetWriter::writeSounds() {
  for (const auto& [name, wav] : formats::effectSounds()) writeFile(fs::path("sound") / (name + ".wav"), wav);
  // The map music travels in the server's resource download; here too to listen to.
  for (const auto& [name, wav] : formats::musicTracks()) writeFile(fs::path("music") / (name + ".wav"), wav);
}

void AssetWriter::writeFile(const fs::path& relative, std::span<const uint8_t> bytes) {
  const fs::path file = out_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream os(file, std::ios::binary | std::ios::trunc);
  os.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!os.flush()) throw std::runtime_error("cannot write " + file.string());
  ++files_;
}

void AssetWriter::writePicture(const fs::path& relative, const Picture& picture) {
  writeFile(fs::path("res") / "x4" / relative, picture.png());
}

void AssetWriter::writeMaps() {
  const auto& world = WorldData::builtin();
  for (const auto& [id, layout] : world.maps())
    writeFile(fs::path("mymap") / std::to_string(id), formats::encodeMapGrid(world.grid(layout)));
  writeFile("tilesets", formats::encodeTileSets(WorldData::tileSets()));
}

void AssetWriter::writeTiles() {
  const auto sets = WorldData::tileSets();
  for (size_t set = 1; set <= sets.size(); ++set) {
    const Rgba grass = colourFor(static_cast<int>(set), 1), earth = colourFor(static_cast<int>(set), 2);
    Picture ground(formats::TILE_SIZE, formats::TILE_SIZE);
    ground.fill(earth);
    ground.rect(0, 0, formats::TILE_SIZE, 6, grass);
    Picture fill(formats::TILE_SIZE, formats::TILE_SIZE);
    fill.fill(earth);
    fill.frame(0, 0, formats::TILE_SIZE, formats::TILE_SIZE, Rgba{0, 0, 0, 60});
    Picture platform(formats::TILE_SIZE, formats::TILE_SIZE);
    platform.rect(0, 0, formats::TILE_SIZE, 8, grass);
    platform.rect(0, 8, formats::TILE_SIZE, 4, earth);
    const fs::path dir = fs::path("tiles") / std::to_string(set);
    writePicture(dir / (std::to_string(formats::TILE_GROUND) + ".png"), ground);
    writePicture(dir / (std::to_string(formats::TILE_EARTH) + ".png"), fill);
    writePicture(dir / (std::to_string(formats::TILE_PLATFORM) + ".png"), platform);
  }
}

namespace {

using Kind = formats::IconInfo::Kind;

// One picture of a skill animation: on the ground a blow that grows and brightens frame by
// frame, in the air a ring that widens. The frame is the image id's last digit (0-4 ground,
// 5-9 air, see assets/gamedata.json), the colour the skill's.
Picture skillFramePicture(const formats::IconInfo& icon) {
  Picture p(icon.width, icon.height);
  const int frame = icon.id % 5, skill = icon.id / 10;
  const Rgba c = colourFor(skill, 7), white{255, 255, 240, 230};
  const int size = 8 + 4 * frame;
  const int x = (icon.width - size) / 2, y = (icon.height - size) / 2;
  if (icon.kind == Kind::SkillFrameGround) {
    p.ellipse(x, y, size, size, Rgba{c.r, c.g, c.b, static_cast<uint8_t>(140 + 25 * frame)});
    p.ellipse(x + size / 3, y + size / 4, size / 2, size / 2, white);
  } else {
    p.ellipse(x, y, size, size, Rgba{c.r, c.g, c.b, 220});
    p.ellipse(x + 2, y + 2, size - 4, size - 4, Rgba{0, 0, 0, 0});
    p.ellipse(x + size / 2 - 2, y + size / 2 - 2, 4, 4, white);
  }
  return p;
}

Picture iconPicture(const formats::IconInfo& icon) {
  Picture p(icon.width, icon.height);
  const Rgba c = colourFor(icon.id, 3), dark{30, 30, 30, 255}, skin{240, 200, 160, 255};
  switch (icon.kind) {
    case Kind::Head:
      p.ellipse(2, 0, icon.width - 4, icon.height, skin);
      p.rect(2, 0, icon.width - 4, 3, c);  // hair
      p.rect(4, 4, 1, 2, dark);
      p.rect(icon.width - 5, 4, 1, 2, dark);
      break;
    case Kind::Body:
      p.rect(1, 0, icon.width - 2, icon.height, c);
      p.frame(1, 0, icon.width - 2, icon.height, dark);
      break;
    case Kind::Leg:
      p.rect(2, 0, 4, icon.height, c);
      p.rect(icon.width - 6, 0, 4, icon.height, c);
      break;
    case Kind::Item:
    case Kind::Skill:
      p.ellipse(1, 1, icon.width - 2, icon.height - 2, c);
      p.number(2, 5, icon.id, dark);
      break;
    case Kind::Effect:
      p.ellipse(0, 0, icon.width, icon.height, Rgba{c.r, c.g, c.b, 160});
      p.ellipse(6, 6, icon.width - 12, icon.height - 12, Rgba{255, 255, 255, 200});
      break;
    case Kind::Dart:
    case Kind::Arrow:
      p.ellipse(0, 0, icon.width, icon.height, c);
      break;
    case Kind::SkillFrameGround:
    case Kind::SkillFrameAir:
      return skillFramePicture(icon);
  }
  return p;
}

// A creature: a round body of its own colour with eyes (its name is drawn over it in play).
Picture creaturePicture(int id, int salt, int width, int height) {
  Picture p(width, height);
  const Rgba c = colourFor(id, salt), dark{30, 30, 30, 255}, white{255, 255, 255, 255};
  p.ellipse(0, height / 4, width, height * 3 / 4, c);
  p.rect(width / 3 - 1, height / 2 - 2, 2, 2, white);
  p.rect(width * 2 / 3 - 1, height / 2 - 2, 2, 2, white);
  p.rect(width / 3 - 1, height / 2 - 1, 1, 1, dark);  // pupils
  p.rect(width * 2 / 3 - 1, height / 2 - 1, 1, 1, dark);
  return p;
}

// An NPC: a standing figure with a hat and a robe of its own colour and a belt.
Picture npcPicture(int id) {
  Picture p(20, 34);
  const Rgba c = colourFor(id, 5), dark{30, 30, 30, 255}, skin{240, 200, 160, 255};
  p.rect(3, 0, 14, 4, c);
  p.ellipse(4, 3, 12, 10, skin);
  p.rect(2, 13, 16, 21, c);
  p.frame(2, 13, 16, 21, dark);
  p.rect(3, 22, 14, 2, dark);  // belt
  p.rect(7, 6, 1, 2, dark);    // eyes
  p.rect(12, 6, 1, 2, dark);
  return p;
}

// A player character: hair, face, shirt and trousers, the shirt in the gender's colour.
Picture characterPicture(int gender) {
  Picture p(18, 36);
  const Rgba shirt = colourFor(gender, 6), dark{30, 30, 30, 255}, skin{240, 200, 160, 255};
  const Rgba hair{static_cast<uint8_t>(40 + 60 * gender), 30, 20, 255}, trousers{50, 60, 110, 255};
  p.ellipse(3, 0, 12, 12, skin);
  p.rect(3, 0, 12, 3, hair);
  p.rect(6, 5, 1, 2, dark);
  p.rect(11, 5, 1, 2, dark);
  p.rect(2, 12, 14, 12, shirt);
  p.frame(2, 12, 14, 12, dark);
  p.rect(4, 24, 4, 12, trousers);
  p.rect(10, 24, 4, 12, trousers);
  return p;
}

// The travel ship, nose up: the client mirrors it and turns it a quarter to fly right.
Picture shipPicture() {
  Picture p(72, 95);
  const Rgba hull{200, 200, 210, 255}, edge{70, 70, 90, 255}, glass{90, 180, 240, 255}, flame{255, 150, 30, 255};
  p.ellipse(16, 0, 40, 80, hull);
  p.rect(4, 50, 12, 26, edge);  // fins
  p.rect(56, 50, 12, 26, edge);
  p.ellipse(26, 18, 20, 20, glass);
  p.ellipse(26, 78, 20, 17, flame);
  return p;
}

// The submarine, nose left: the client mirrors it to travel right.
Picture submarinePicture() {
  Picture p(144, 79);
  const Rgba hull{240, 190, 50, 255}, edge{110, 80, 20, 255}, glass{150, 220, 255, 255};
  p.ellipse(0, 24, 130, 50, hull);
  p.rect(50, 8, 30, 20, hull);  // tower
  p.frame(50, 8, 30, 20, edge);
  p.rect(62, 0, 4, 8, edge);  // periscope
  for (int i = 0; i < 3; ++i) p.ellipse(24 + 28 * i, 40, 14, 14, glass);
  p.rect(128, 34, 16, 30, edge);  // propeller
  return p;
}

// The anti-bot question's monster: three 40x40 frames one under the other, a small round
// flyer facing right, its wings up, level and down.
Picture capchaMonsterPicture() {
  Picture p(40, 120);
  const Rgba body{150, 80, 200, 255}, wing{200, 160, 240, 255}, dark{30, 30, 30, 255}, white{255, 255, 255, 255};
  for (int frame = 0; frame < 3; ++frame) {
    const int top = frame * 40, wingY = top + 10 + frame * 6;
    p.ellipse(2, wingY, 12, 8, wing);
    p.ellipse(26, wingY, 12, 8, wing);
    p.ellipse(10, top + 12, 20, 20, body);
    p.rect(21, top + 18, 3, 3, white);
    p.rect(22, top + 19, 2, 2, dark);
    p.rect(24, top + 25, 4, 1, dark);
  }
  return p;
}

// The round variant switch button; the client writes its caption over it.
Picture switchButton(Rgba face) {
  Picture p(30, 30);
  const Rgba edge{107, 68, 25, 255};
  p.ellipse(0, 0, 30, 30, edge);
  p.ellipse(2, 2, 26, 26, face);
  return p;
}

// The voice icons over the game screen: a microphone or a loudspeaker on a round badge, lit
// when on, grey and struck through when off.
Picture voiceIcon(bool speaker, bool on) {
  Picture p(18, 18);
  const Rgba rim = on ? Rgba{90, 220, 110, 255} : Rgba{150, 150, 160, 255}, badge{20, 28, 44, 230};
  const Rgba ink = on ? Rgba{240, 250, 240, 255} : Rgba{165, 165, 175, 255}, strike{235, 60, 60, 255};
  p.ellipse(0, 0, 18, 18, rim);
  p.ellipse(1, 1, 16, 16, badge);
  if (speaker) {
    p.rect(4, 7, 3, 4, ink);  // the box, then the cone
    p.rect(7, 6, 1, 6, ink);
    p.rect(8, 5, 1, 8, ink);
    p.rect(9, 4, 1, 10, ink);
    if (on) {  // sound waves
      p.rect(11, 7, 1, 4, ink);
      p.rect(13, 5, 1, 8, ink);
    }
  } else {
    p.ellipse(7, 3, 4, 8, ink);  // the capsule in its cradle, the stand and the foot
    p.rect(5, 8, 1, 3, ink);
    p.rect(12, 8, 1, 3, ink);
    p.rect(5, 11, 8, 1, ink);
    p.rect(8, 12, 2, 2, ink);
    p.rect(6, 14, 6, 1, ink);
  }
  if (!on) {
    for (int i = 0; i < 12; ++i) p.rect(3 + i, 3 + i, 2, 1, strike);
  }
  return p;
}

// The cultivation realm's progress bar: its frame (an empty trough) and its fill.
Picture realmBar(bool fill) {
  Picture p(59, 6);
  if (fill) {
    p.rect(1, 1, 57, 4, Rgba{70, 200, 120, 255});  // inside the frame's rim
    p.rect(1, 1, 57, 1, Rgba{150, 240, 180, 255});  // the shine along the top
  } else {
    p.fill(Rgba{30, 20, 10, 255});
    p.frame(0, 0, 59, 6, Rgba{200, 170, 90, 255});
  }
  return p;
}

}  // namespace

void AssetWriter::writeSprites() {
  const auto& content = formats::GameContent::builtin();
  for (const auto& icon : content.icons)
    writePicture(fs::path("icon") / (std::to_string(icon.id) + ".png"), iconPicture(icon));
  for (size_t id = 0; id < content.mobTemplates.size(); ++id)
    writePicture(fs::path("mob") / (std::to_string(id) + ".png"), creaturePicture(static_cast<int>(id), 4, 24, 20));
  for (size_t id = 0; id < content.npcTemplates.size(); ++id)
    writePicture(fs::path("npc") / (std::to_string(id) + ".png"), npcPicture(static_cast<int>(id)));
  for (const auto& look : content.characters)
    writePicture(fs::path("char") / (std::to_string(look.gender) + ".png"), characterPicture(look.gender));
  writePicture(fs::path("mainImage") / "myTexture2dfutherShip.png", shipPicture());
  writePicture(fs::path("mainImage") / "taungam.png", submarinePicture());
  writePicture(fs::path("mainImage") / "myTexture2dmobCapcha.png", capchaMonsterPicture());
  writePicture(fs::path("mainImage") / "mic.png", voiceIcon(false, true));
  writePicture(fs::path("mainImage") / "mic_off.png", voiceIcon(false, false));
  writePicture(fs::path("mainImage") / "loa.png", voiceIcon(true, true));
  writePicture(fs::path("mainImage") / "loa_off.png", voiceIcon(true, false));
  writePicture(fs::path("mainImage") / "tutien_frame.png", realmBar(false));
  writePicture(fs::path("mainImage") / "tutien_fill.png", realmBar(true));
}

void AssetWriter::writeInterface() {
  const Rgba wood{150, 100, 50, 255}, edge{60, 40, 20, 255}, cream{250, 240, 210, 255};
  Picture button(60, 20);
  button.fill(wood);
  button.frame(0, 0, 60, 20, edge);
  writePicture(fs::path("ui") / "button.png", button);
  Picture panel(120, 90);
  panel.fill(cream);
  panel.frame(0, 0, 120, 90, edge);
  writePicture(fs::path("ui") / "panel.png", panel);
  Picture exit(12, 16);
  exit.rect(2, 0, 8, 10, Rgba{255, 220, 0, 255});
  exit.rect(4, 10, 4, 6, Rgba{255, 220, 0, 255});
  writePicture(fs::path("ui") / "exit.png", exit);
  writePicture(fs::path("ui") / "nut.png", switchButton(Rgba{243, 223, 176, 255}));
  writePicture(fs::path("ui") / "nutf.png", switchButton(Rgba{217, 185, 120, 255}));
}

void AssetWriter::writeInfo() {
  const auto& world = WorldData::builtin();
  const std::string text = std::string("Kovara Online packaged resources\nversion=") + KVO_VERSION +
                           "\nmaps=" + std::to_string(world.maps().size()) + "\nzoom=4\n";
  writeFile("info", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kvo::tools
