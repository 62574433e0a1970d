/*
 * Converts the six game data tables between vectors of records and a binary form: a 16-bit record
 * count followed by the records, with no padding. Each encode and decode function hands
 * encodeTable or decodeTable a small function for one record, and these two handle the count and
 * the end of the data. Writer and reader of a table must name the same fields in the same order
 * and widths, since the bytes carry no field names. Data that breaks the format ends in a
 * FormatError.
 */
#include "world/formats/GameDataTables.h"

namespace kvo::formats {

namespace {

// Count then records, with the record writer given.
template <typename T, typename Write>
Bytes encodeTable(const std::vector<T>& table, Write write) {
  // The count is read back as a signed 16-bit number, so 32767 is the most it can hold.
  if (table.size() > 32767) throw FormatError("game data table of " + std::to_string(table.size()) + " records");
  ByteSink out;
  out.i16(static_cast<int>(table.size()));
  for (const auto& record : table) write(out, record);
  return out.take();
}

// minSize: the smallest encoding of one record, to refuse counts the data cannot hold.
template <typename T, typename Read>
std::vector<T> decodeTable(std::span<const uint8_t> data, const char* what, size_t minSize, Read read) {
  ByteSource in(data, what);
  // The count is checked against the remaining bytes before the vector is sized: 1000 darts at 6
  // bytes need 6000 bytes, so a short input is refused before memory is taken for them.
  std::vector<T> table(in.count(in.i16(), minSize));
  for (auto& record : table) read(in, record);
  in.expectEnd();
  return table;
}

}  // namespace

Bytes encodeDarts(const std::vector<DartInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const DartInfo& r) {
    out.i16(r.id);
    out.i16(r.imageId);
    out.u8(r.frameCount);
    out.u8(r.speed);
  });
}

std::vector<DartInfo> decodeDarts(std::span<const uint8_t> data) {
  // 6 bytes a record: two 16-bit ids and two single bytes.
  return decodeTable<DartInfo>(data, "dart table", 6, [](ByteSource& in, DartInfo& r) {
    r.id = in.i16();
    r.imageId = in.i16();
    r.frameCount = in.i8();
    r.speed = in.i8();
  });
}

Bytes encodeArrows(const std::vector<ArrowInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const ArrowInfo& r) {
    out.i16(r.id);
    out.i16(r.imageId);
    out.u8(r.speed);
  });
}

std::vector<ArrowInfo> decodeArrows(std::span<const uint8_t> data) {
  // 5 bytes: two 16-bit ids and the speed.
  return decodeTable<ArrowInfo>(data, "arrow table", 5, [](ByteSource& in, ArrowInfo& r) {
    r.id = in.i16();
    r.imageId = in.i16();
    r.speed = in.i8();
  });
}

Bytes encodeEffects(const std::vector<EffectInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const EffectInfo& r) {
    out.i16(r.id);
    out.i16(r.imageId);
    out.u8(r.frameCount);
    out.i16(r.frameMs);
  });
}

std::vector<EffectInfo> decodeEffects(std::span<const uint8_t> data) {
  // 7 bytes, because the frame time takes 16 bits while the frame count takes one byte.
  return decodeTable<EffectInfo>(data, "effect table", 7, [](ByteSource& in, EffectInfo& r) {
    r.id = in.i16();
    r.imageId = in.i16();
    r.frameCount = in.i8();
    r.frameMs = in.i16();
  });
}

Bytes encodeImages(const std::vector<ImageInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const ImageInfo& r) {
    out.i16(r.id);
    out.utf(r.path);
    out.i16(r.width);
    out.i16(r.height);
  });
}

std::vector<ImageInfo> decodeImages(std::span<const uint8_t> data) {
  // 8 is the record with an empty path: three 16-bit numbers and the 2-byte length of the text.
  return decodeTable<ImageInfo>(data, "image table", 8, [](ByteSource& in, ImageInfo& r) {
    r.id = in.i16();
    r.path = in.utf();
    r.width = in.i16();
    r.height = in.i16();
  });
}

Bytes encodeParts(const std::vector<PartInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const PartInfo& r) {
    // The frame count travels as one byte and is read back signed, so 128 would return as -128.
    if (r.frames.size() > 127) throw FormatError("part " + std::to_string(r.id) + " has too many frames");
    out.i16(r.id);
    out.u8(r.type);
    out.u8(static_cast<int>(r.frames.size()));
    for (const auto& f : r.frames) {
      out.i16(f.iconId);
      // Negative offsets survive the unsigned byte: -7 is written as 249, and i8 reads it back as
      // -7.
      out.u8(f.dx);
      out.u8(f.dy);
    }
  });
}

std::vector<PartInfo> decodeParts(std::span<const uint8_t> data) {
  // 4 bytes cover a part without frames; the frames are checked by their own count below.
  return decodeTable<PartInfo>(data, "part table", 4, [](ByteSource& in, PartInfo& r) {
    r.id = in.i16();
    r.type = in.i8();
    // Each frame takes 4 bytes, a 16-bit icon id and two offsets.
    r.frames.resize(in.count(in.i8(), 4));
    for (auto& f : r.frames) {
      f.iconId = in.i16();
      f.dx = in.i8();
      f.dy = in.i8();
    }
  });
}

namespace {

// The id serves only the error text; it is not written here.
void writeSkillFrames(ByteSink& out, const std::vector<SkillFrame>& frames, int16_t id) {
  if (frames.size() > 127) throw FormatError("skill paint " + std::to_string(id) + " has too many frames");
  out.u8(static_cast<int>(frames.size()));
  for (const auto& f : frames) {
    out.i16(f.imageId);
    out.u8(f.dx);
    out.u8(f.dy);
  }
}

// Leaves the cursor just after the last frame, so two lists can be read one after the other.
std::vector<SkillFrame> readSkillFrames(ByteSource& in) {
  std::vector<SkillFrame> frames(in.count(in.i8(), 4));
  for (auto& f : frames) {
    f.imageId = in.i16();
    f.dx = in.i8();
    f.dy = in.i8();
  }
  return frames;
}

}  // namespace

Bytes encodeSkillPaints(const std::vector<SkillPaintInfo>& table) {
  return encodeTable(table, [](ByteSink& out, const SkillPaintInfo& r) {
    out.i16(r.id);
    out.i16(r.effectId);
    out.i16(r.dartId);
    out.u8(r.hitFrame);
    out.u8(r.frameSteps);
    // Ground comes before air on both sides. The two lists have the same layout, so swapping them
    // on one side would raise no error but exchange the animations.
    writeSkillFrames(out, r.ground, r.id);
    writeSkillFrames(out, r.air, r.id);
  });
}

std::vector<SkillPaintInfo> decodeSkillPaints(std::span<const uint8_t> data) {
  // 10 bytes: three 16-bit ids, two single bytes and the one-byte counts of two empty frame lists.
  return decodeTable<SkillPaintInfo>(data, "skill paint table", 10, [](ByteSource& in, SkillPaintInfo& r) {
    r.id = in.i16();
    r.effectId = in.i16();
    r.dartId = in.i16();
    r.hitFrame = in.i8();
    r.frameSteps = in.i8();
    r.ground = readSkillFrames(in);
    r.air = readSkillFrames(in);
  });
}

}  // namespace kvo::formats
