// The packaged formats read back what was written, refuse damaged bytes with a clear error,
// and the generated world agrees with its tables.
#include <gtest/gtest.h>

#include <set>

#include "world/formats/GameContent.h"
#include "world/formats/GameDataTables.h"
#include "world/formats/MapGrid.h"
#include "world/formats/TileSets.h"
#include "world/formats/WorldData.h"

namespace kvo::formats {
namespace {

TEST(MapGridFormat, RoundTripAndRefusals) {
  const MapGrid grid{3, 2, {0, 1, 2, 3, 4, 255}};
  const Bytes bytes = encodeMapGrid(grid);
  // One byte of width, one of height, then the cells in order; 255 shows that a cell may use the
  // whole byte.
  EXPECT_EQ(bytes, (Bytes{3, 2, 0, 1, 2, 3, 4, 255}));
  EXPECT_EQ(decodeMapGrid(bytes).cells, grid.cells);

  // Each input breaks one rule: 3 by 2 promises six cells but three follow, and 1 by 1 needs one
  // cell, so the 8 is left over.
  const struct {
    const char* name;
    Bytes bytes;
    const char* error;
  } bad[] = {
      {"empty", {}, "truncated"},
      {"zero width", {0, 2}, "empty size"},
      {"missing cells", {3, 2, 0, 1, 2}, "truncated"},
      {"trailing bytes", {1, 1, 7, 8}, "trailing"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    // Caught by hand instead of with EXPECT_THROW, because the message must name both the fault
    // and the format.
    try {
      decodeMapGrid(b.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("map grid"), std::string::npos);
    }
  }
  // Writing checks too: 2 by 2 needs four cells and only one is given.
  EXPECT_THROW(encodeMapGrid(MapGrid{2, 2, {1}}), FormatError);
}

TEST(TileSetFormat, RoundTripFlagsAndRefusals) {
  // The first set gives flag 2 to tiles 1 and 3 and flag 64 to tile 3; the second set is empty and
  // must survive the round trip as an entry.
  const std::vector<TileSet> sets{{{2, {1, 3}}, {64, {3}}}, {}};
  const Bytes bytes = encodeTileSets(sets);
  const auto back = decodeTileSets(bytes);
  ASSERT_EQ(back.size(), 2u);
  // A tile collects the flags of all groups that list it: tile 3 is in both, so 2 + 64 = 66, while
  // tile 0 is in neither and gets 0.
  EXPECT_EQ(flagsOf(back[0], 3), 66);
  EXPECT_EQ(flagsOf(back[0], 1), 2);
  EXPECT_EQ(flagsOf(back[0], 0), 0);
  Bytes cut(bytes.begin(), bytes.end() - 1);
  EXPECT_THROW(decodeTileSets(cut), FormatError);
  // 0x80 is -128 when read as a signed byte.
  EXPECT_THROW(decodeTileSets(Bytes{0x80}), FormatError);  // negative count
  EXPECT_THROW(decodeTileSets(Bytes{100}), FormatError);   // more sets than bytes
}

TEST(GameDataTableFormats, EveryTableRoundTrips) {
  const auto& t = GameContent::builtin().tables;
  EXPECT_EQ(decodeDarts(encodeDarts(t.darts)), t.darts);
  EXPECT_EQ(decodeArrows(encodeArrows(t.arrows)), t.arrows);
  EXPECT_EQ(decodeEffects(encodeEffects(t.effects)), t.effects);
  EXPECT_EQ(decodeImages(encodeImages(t.images)), t.images);
  EXPECT_EQ(decodeParts(encodeParts(t.parts)), t.parts);
  EXPECT_EQ(decodeSkillPaints(encodeSkillPaints(t.skillPaints)), t.skillPaints);
  // Two empty lists would also compare equal, so this makes sure the image comparison had
  // something to compare.
  EXPECT_FALSE(t.images.empty());
}

TEST(GameDataTableFormats, DamagedTablesAreRefused) {
  Bytes parts = encodeParts(GameContent::builtin().tables.parts);
  // Copied before the last byte is cut off below, so that each damaged table has one fault only.
  Bytes huge = parts;
  huge[0] = 0x7F;  // a count far beyond the bytes
  EXPECT_THROW(decodeParts(huge), FormatError);
  parts.pop_back();
  EXPECT_THROW(decodeParts(parts), FormatError);
  // The last two bytes, 0xFF 0xFF, are -1 as a signed 16-bit number.
  EXPECT_THROW(decodeImages(Bytes{0, 1, 0, 5, 0xFF, 0xFF}), FormatError);  // negative text length
}

TEST(WorldDataTest, EveryTableMapExistsWithExitsNamedAfterTargets) {
  const auto& w = WorldData::builtin();
  ASSERT_EQ(w.names().size(), 165u);
  // A set keeps one of each name, so a repeated name would make it smaller than 165.
  EXPECT_EQ(std::set<std::string>(w.names().begin(), w.names().end()).size(), 165u) << "names must be unique";
  for (const auto& line : w.walkChains())
    for (int id : parseTableLine(line)) EXPECT_NE(w.map(id), nullptr) << id;
  // In a link line, number 0 is the map, number 1 the target and number 3 the NPC on that map who
  // must offer a route to the target. The asserts come first because the lines after them use the
  // pointers.
  for (const auto& line : w.linkTable()) {
    const auto n = parseTableLine(line);
    ASSERT_NE(w.map(n[0]), nullptr);
    const auto* npc = w.map(n[0])->npc(n[3]);
    ASSERT_NE(npc, nullptr) << line;
    EXPECT_TRUE(std::any_of(npc->routes.begin(), npc->routes.end(), [&](const NpcRoute& r) { return r.target == n[1]; }))
        << line;
  }
  // Exits must agree in both directions: each carries the name of the map it leads to, and that
  // map has an exit back here. An exit added on one side only fails.
  for (const auto& [id, m] : w.maps()) {
    for (const auto& e : m.exits) {
      EXPECT_EQ(e.name, w.mapName(e.target));
      ASSERT_NE(w.map(e.target), nullptr);
      EXPECT_NE(w.map(e.target)->exitTo(id), nullptr) << "exit " << id << " -> " << e.target << " has no way back";
      EXPECT_LE(e.maxX, m.pxw());
      if (id >= 21 && id <= 23) {
        EXPECT_GE(e.minX, 25) << "the client drops this exit of home map " << id;
      }
    }
    // The ground must lie more than 100 pixels above the lower edge of the map.
    EXPECT_LT(m.groundY(), m.pxh() - 100) << "a character entering map " << id << " would be lifted";
  }
  for (int g = 0; g < 3; ++g) EXPECT_NE(w.map(w.homeMap(g)), nullptr);
}

TEST(WorldDataTest, GridsStandOnTheirTileSets) {
  const auto& w = WorldData::builtin();
  const auto sets = WorldData::tileSets();
  for (const auto& [id, m] : w.maps()) {
    // Sends the grid of each map through the packaged format, so a map whose size or cells do not
    // fit it fails here as well.
    const auto grid = decodeMapGrid(encodeMapGrid(w.grid(m)));
    ASSERT_GE(m.tileSet, 1);
    ASSERT_LE(static_cast<size_t>(m.tileSet), sets.size());
    // Tile sets are numbered from 1 in a map, so set 1 is at index 0; the two asserts above keep
    // this index in range.
    const auto& set = sets[static_cast<size_t>(m.tileSet - 1)];
    // The ground row is a surface everywhere, so every exit and spawn point stands on it.
    for (int x = 0; x < grid.width; ++x) EXPECT_EQ(flagsOf(set, grid.at(x, m.groundRow)) & 2, 2) << id << "," << x;
  }
}

TEST(WorldDataTest, BrokenSourcesNameTheirFault) {
  const struct {
    const char* json;
    const char* error;
  } bad[] = {
      {"[]", "not an object"},
      {"{\"names\": []}", "165"},
      {"{", "maps.json"},
  };
  // Only FormatError is caught, so broken JSON such as the lone brace has to arrive as that type
  // with the file's name in it, not as the JSON library's own exception.
  for (const auto& b : bad) {
    try {
      WorldData::parse(b.json);
      ADD_FAILURE() << b.json;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
    }
  }
  // One word that is not a number refuses the whole line, while extra blanks around and between
  // the numbers do no harm.
  EXPECT_THROW(parseTableLine("24 x5 1"), FormatError);
  EXPECT_EQ(parseTableLine(" 24  25 1 "), (std::vector<int>{24, 25, 1}));
}

}  // namespace
}  // namespace kvo::formats
