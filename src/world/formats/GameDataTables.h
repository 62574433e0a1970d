#pragma once
// Inner formats of the six tables of the game data download (-87), stored by the client
// unchanged as the records "KV_dart", "KV_arrow", "KV_effect", "KV_image", "KV_part" and
// "KV_skill". Every table is a record count (int16) followed by that many records; the
// fields of each record are listed with its struct (big-endian, text = int16 byte count
// and UTF-8). docs/formats.md holds the same description.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/formats/FormatBytes.h"

namespace kvo::formats {

// id (int16), image id (int16, into the image table), frame count (byte), speed (byte,
// pixels per step).
struct DartInfo {
  int16_t id = 0;
  int16_t imageId = 0;
  int8_t frameCount = 1;
  int8_t speed = 1;
  bool operator==(const DartInfo&) const = default;
};

// id (int16), image id (int16), speed (byte).
struct ArrowInfo {
  int16_t id = 0;
  int16_t imageId = 0;
  int8_t speed = 1;
  bool operator==(const ArrowInfo&) const = default;
};

// id (int16), image id (int16), frame count (byte), frame time in ms (int16).
struct EffectInfo {
  int16_t id = 0;
  int16_t imageId = 0;
  int8_t frameCount = 1;
  int16_t frameMs = 100;
  bool operator==(const EffectInfo&) const = default;
};

// Small image (icon) id (int16), picture path under "res/x<zoom>/" (text), width and height
// in canvas units (int16 each).
struct ImageInfo {
  int16_t id = 0;
  std::string path;
  int16_t width = 0;
  int16_t height = 0;
  bool operator==(const ImageInfo&) const = default;
};

// One drawing of a body part: icon id (int16), offset dx, dy from the character's anchor
// (bytes, canvas units).
struct PartFrame {
  int16_t iconId = 0;
  int8_t dx = 0;
  int8_t dy = 0;
  bool operator==(const PartFrame&) const = default;
};

// Part id (int16), type (byte: 0 head, 1 body, 2 leg), frame count (byte) and frames.
struct PartInfo {
  int16_t id = 0;
  int8_t type = 0;
  std::vector<PartFrame> frames;
  bool operator==(const PartInfo&) const = default;
};

// One picture of a skill animation: image id (int16, into the image table), offset dx, dy
// from the character's feet, facing right (bytes, canvas units).
struct SkillFrame {
  int16_t imageId = 0;
  int8_t dx = 0;
  int8_t dy = 0;
  bool operator==(const SkillFrame&) const = default;
};

// The animation of one skill (its id is the skill's id, a level of a template): id (int16),
// effect id (int16, -1 none: played on the target at the hit), dart id (int16, -1 none: flies
// to the target from the hit), the frame of the hit (byte, counted from 0), logic steps per
// frame (byte, at least 1), the ground frames and the air frames (each a count (byte) and
// the frames).
struct SkillPaintInfo {
  int16_t id = 0;
  int16_t effectId = -1;
  int16_t dartId = -1;
  int8_t hitFrame = 0;
  int8_t frameSteps = 1;
  std::vector<SkillFrame> ground, air;
  bool operator==(const SkillPaintInfo&) const = default;
};

struct GameDataTables {
  std::vector<DartInfo> darts;
  std::vector<ArrowInfo> arrows;
  std::vector<EffectInfo> effects;
  std::vector<ImageInfo> images;
  std::vector<PartInfo> parts;
  std::vector<SkillPaintInfo> skillPaints;
  bool operator==(const GameDataTables&) const = default;
};

// Each encoder throws FormatError when a table has more than 32767 records; each decoder
// throws FormatError for a negative count, a cut-short record or trailing bytes.
Bytes encodeDarts(const std::vector<DartInfo>& table);
Bytes encodeArrows(const std::vector<ArrowInfo>& table);
Bytes encodeEffects(const std::vector<EffectInfo>& table);
Bytes encodeImages(const std::vector<ImageInfo>& table);
Bytes encodeParts(const std::vector<PartInfo>& table);
Bytes encodeSkillPaints(const std::vector<SkillPaintInfo>& table);

std::vector<DartInfo> decodeDarts(std::span<const uint8_t> data);
std::vector<ArrowInfo> decodeArrows(std::span<const uint8_t> data);
std::vector<EffectInfo> decodeEffects(std::span<const uint8_t> data);
std::vector<ImageInfo> decodeImages(std::span<const uint8_t> data);
std::vector<PartInfo> decodeParts(std::span<const uint8_t> data);
std::vector<SkillPaintInfo> decodeSkillPaints(std::span<const uint8_t> data);

}  // namespace kvo::formats
