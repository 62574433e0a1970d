// Versioned game data downloads: what is decoded and stored, the readiness check that
// confirms to the server, loading stored parts back, resources and image messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/Controller.h"
#include "protocol/GameData.h"
#include "protocol/Service.h"
#include "wire/myWriter.h"
#include "storage/ResourceQuota.h"
#include "storage/Rms.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/formats/GameDataTables.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"
#include "platform/support/PngBytes.h"
#include "protocol/support/SessionTestKit.h"

namespace kvo {
namespace {

// Turns whatever a writer has collected into an incoming message, so a test can hand it to the
// controller as if the server had sent it. A writer without data gives an empty payload.
Message received(int8_t cmd, const myWriter& w) {
  auto data = w.getData();
  return Message(cmd, data ? *data : ByteArray{});
}

// The length goes first as an int and always matches the bytes. Tests that need a length which
// disagrees with its data write the int by hand instead.
void writeBlock(myWriter& w, const std::vector<uint8_t>& bytes) {
  w.writeInt(static_cast<int32_t>(bytes.size()));
  for (uint8_t b : bytes) w.writeByte(static_cast<int8_t>(b));
}

// -28/6 with one map, one NPC and one monster.
Message mapTemplates(int8_t version) {
  myWriter w;
  // The sub-command comes first and the version right after it; that version is later compared
  // with the announced vsMap.
  w.writeByte(6);
  w.writeByte(version);
  w.writeByte(1);
  w.writeUTF("Làng Aru");
  w.writeByte(1);
  w.writeUTF("Ông già");
  w.writeShort(1);
  w.writeShort(2);
  w.writeShort(3);
  w.writeByte(1);  // one menu row of two columns
  w.writeByte(2);
  w.writeUTF("Nói");
  w.writeUTF("chuyện");
  w.writeByte(1);
  w.writeByte(1);  // walking kind
  w.writeUTF("Heo");
  w.writeInt(100);
  // Of these two bytes the second, 4, is the one read back as the monster's speed.
  w.writeByte(3);
  w.writeByte(4);
  w.writeByte(0);
  return received(-28, w);
}

// -28/8 kind 2 with templates [first, end).
Message itemRange(int8_t version, int16_t first, int16_t end) {
  myWriter w;
  w.writeByte(8);
  w.writeByte(version);
  w.writeByte(2);
  w.writeShort(first);
  w.writeShort(end);
  // The end is exclusive: 10 and 12 write templates 10 and 11, while 10 and 10 write none and
  // leave a message of header and range only.
  for (int id = first; id < end; ++id) {
    w.writeByte(0);
    w.writeByte(3);
    w.writeUTF("Áo " + std::to_string(id));
    w.writeUTF("");
    w.writeByte(1);
    w.writeInt(0);
    w.writeShort(static_cast<int16_t>(id));
    w.writeShort(-1);
    w.writeBoolean(false);
  }
  return received(-28, w);
}

// -28/8 kinds 0 (one option), 1 (no templates) and 100 (one head row).
Message itemKind(int8_t version, int8_t kind) {
  myWriter w;
  w.writeByte(8);
  w.writeByte(version);
  w.writeByte(kind);
  if (kind == 0) {
    w.writeByte(1);
    w.writeUTF("Tấn công +#");
    w.writeByte(0);
  } else if (kind == 1) {
    // The count is a short here but a byte for kind 0, so the two branches cannot share it.
    w.writeShort(0);
  } else {
    // One row, then its length in a byte, then its two entries; it reads back as {{30, 31}}.
    w.writeShort(1);
    w.writeByte(2);
    w.writeShort(30);
    w.writeShort(31);
  }
  return received(-28, w);
}

// The record is nested, and every count stands directly before its list: the class holds one
// template and the template holds one skill. A field added or dropped here shifts everything after
// it.
Message skillTemplates(int8_t version) {
  myWriter w;
  w.writeByte(7);
  w.writeByte(version);
  w.writeByte(1);
  w.writeUTF("Sát thương");
  w.writeByte(1);  // one class
  w.writeUTF("Người Mây");
  w.writeByte(1);  // one template
  w.writeByte(0);
  w.writeUTF("Đấm");
  w.writeByte(7);
  w.writeByte(0);
  w.writeByte(0);
  w.writeShort(11);
  w.writeUTF("");
  w.writeUTF("Đấm thường");
  w.writeByte(1);  // one skill
  w.writeShort(0);
  w.writeByte(1);
  // Read back as the skill's powRequire.
  messages::writeLong(w, 1000);
  w.writeShort(2);
  w.writeInt(500);
  w.writeShort(40);
  w.writeShort(20);
  w.writeByte(1);
  w.writeShort(100);
  w.writeShort(0);
  w.writeUTF("");
  return received(-28, w);
}

// Unlike the -28 messages there is no sub-command: the version is the first byte. Six
// length-prefixed blocks follow. Arrows, effects and skill paints stay empty but still take their
// place, since a block is recognised only by its position.
Message gameData(int8_t version) {
  formats::GameDataTables t;
  t.darts = {{1, 2, 3, 4}};
  t.images = {{5, "icon/5.png", 10, 12}};
  // The only frame of part 7 is {5, 1, -2}; its last value is what the tests read back as dy.
  t.parts = {{7, 0, {{5, 1, -2}}}};
  myWriter w;
  w.writeByte(version);
  for (const auto& block : {formats::encodeDarts(t.darts), formats::encodeArrows(t.arrows),
                            formats::encodeEffects(t.effects), formats::encodeImages(t.images),
                            formats::encodeParts(t.parts), formats::encodeSkillPaints(t.skillPaints)})
    writeBlock(w, block);
  return received(-87, w);
}

// Drives a headless variant from both ends: dispatch() feeds server messages through the
// controller, and whatever the variant sends in reply lands in the recording session, where the
// tests count it.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override { main().service().setSession(&sent); }
  Main& main() { return *v.main; }
  void dispatch(Message m) { main().controller().onMessage(m); }
  // Counts every confirmation since the start of the test, so a second login is expected to bring
  // it to 2. The empty check must come before the first payload byte is read.
  int clientOks() const {
    int n = 0;
    for (size_t i = 0; i < sent.commands.size(); ++i)
      n += sent.commands[i] == -28 && !sent.payloads[i].empty() && sent.payloads[i][0] == 13;
    return n;
  }
  // Writes the announced versions straight into the map state. No message passes through the
  // dispatcher, so nothing is loaded or requested as a side effect.
  void announce(int8_t data, int8_t map, int8_t skill, int8_t item) {
    MapState& s = main().mapState();
    s.vsData = data;
    s.vsMap = map;
    s.vsSkill = skill;
    s.vsItem = item;
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

TEST_F(GameDataTest, ClientOkOnlyOnceAllFourVersionsMatch) {
  announce(3, 4, 5, 6);
  dispatch(mapTemplates(4));
  EXPECT_EQ(clientOks(), 0);  // the others are still old
  // With these two, data, map and skills match 3, 4 and 5; only the item version is outstanding.
  dispatch(gameData(3));
  dispatch(skillTemplates(5));
  EXPECT_EQ(clientOks(), 0);
  // The template range alone completes the item version: kinds 0, 1 and 100 are not sent here, yet
  // the confirmation is expected.
  dispatch(itemRange(6, 10, 12));
  EXPECT_EQ(clientOks(), 1);
  EXPECT_TRUE(main().mapState().isLoadAllData);

  const World& world = main().world();
  EXPECT_EQ(main().tileMap().mapNames, std::vector<std::string>{"Làng Aru"});
  ASSERT_EQ(world.arrNpcTemplate.size(), 1u);
  EXPECT_EQ(world.arrNpcTemplate[0]->menu[0][1], "chuyện");
  ASSERT_EQ(world.arrMobTemplate.size(), 1u);
  EXPECT_EQ(world.arrMobTemplate[0].speed, 4);
  EXPECT_EQ(main().mapState().sks.size(), 1u);
  EXPECT_EQ(main().mapState().sks[0]->powRequire, 1000);
  // Templates are found by id, not by position: the range held only 10 and 11.
  EXPECT_EQ(world.itemTemplates.get(11)->name, "Áo 11");
  EXPECT_EQ(main().gameData().tables.darts.size(), 1u);
  EXPECT_EQ(main().gameData().parts.at(7).frames[0].dy, -2);
  EXPECT_EQ(main().gameData().imageInfos.at(5).path, "icon/5.png");
}

TEST_F(GameDataTest, AnEmptyItemRangeStillWritesTheVersionAndChecksReadiness) {
  // Zero matches a variant that has received nothing, so the item version is the only one left to
  // arrive.
  announce(0, 0, 0, 9);
  dispatch(itemRange(9, 10, 10));
  EXPECT_TRUE(main().world().itemTemplates.itemTemplates.empty());
  EXPECT_EQ(main().rms().loadRMSInt("KVitemVersion"), 9);
  EXPECT_EQ(clientOks(), 1);
}

TEST_F(GameDataTest, DownloadsAreStoredAndLoadBackIntoAFreshVariant) {
  // Planted so that its removal by the first data message can be seen.
  main().rms().saveRMS("KVdata", ByteArray{1, 2, 3});
  dispatch(gameData(3));
  dispatch(mapTemplates(4));
  dispatch(skillTemplates(5));
  dispatch(itemRange(6, 0, 2));
  Rms& rms = main().rms();
  EXPECT_FALSE(rms.loadRMS("KVdata"));  // the old combined record goes
  // The data message is split into six records, one for each block, while an item message is
  // stored under its kind, here 2.
  for (const char* name : {"KV_dart", "KV_arrow", "KV_effect", "KV_image", "KV_part", "KV_skill",
                           "KVmap", "KVskill", "KVitem2"})
    EXPECT_TRUE(rms.loadRMS(name)) << name;
  EXPECT_EQ(rms.loadRMSInt("KVdataVersion"), 3);
  EXPECT_EQ(rms.loadRMSInt("KVmapVersion"), 4);
  EXPECT_EQ(rms.loadRMSInt("KVskillVersion"), 5);

  // The same records, read by the same variant after a restart of its model.
  main().world().arrMobTemplate.clear();
  main().tileMap().mapNames.clear();
  main().mapState().sks.clear();
  GameData& data = main().gameData();
  // Emptied like the tables above, so the sizes checked below can only come from the records.
  data.parts.clear();
  EXPECT_TRUE(data.loadMapFromRecords());
  EXPECT_TRUE(data.loadSkillFromRecords());
  EXPECT_TRUE(data.loadDataFromRecords());
  EXPECT_EQ(main().tileMap().mapNames.size(), 1u);
  EXPECT_EQ(main().world().arrMobTemplate.size(), 1u);
  EXPECT_EQ(main().mapState().sks.size(), 1u);
  EXPECT_EQ(data.parts.size(), 1u);
  EXPECT_EQ(main().mapState().vcData, 3);
  // The stored template range is not enough: the loader reports failure as long as other kinds are
  // missing.
  EXPECT_FALSE(data.loadItemsFromRecords());  // kinds 0, 1 and 100 were never received
}

TEST_F(GameDataTest, ASecondLoginLoadsEveryCurrentPartFromItsRecords) {
  announce(3, 4, 5, 6);
  dispatch(gameData(3));
  dispatch(mapTemplates(4));
  dispatch(skillTemplates(5));
  // These kinds go before the range because the range completes the item version. By the time of
  // the confirmation all four item records are stored, which the second login depends on.
  for (int8_t kind : {0, 1, 100}) dispatch(itemKind(6, kind));
  dispatch(itemRange(6, 0, 2));
  ASSERT_EQ(clientOks(), 1);

  // Without clearing, the checks below would pass on the values left over from the download.
  main().world().itemTemplates.clear();
  main().world().arrMobTemplate.clear();
  main().gameData().Arr_Head_2Fr.clear();
  // Counted from here, so messages sent during the download do not matter.
  const size_t before = sent.commands.size();
  main().gameData().updateOrLoadParts();
  ASSERT_EQ(sent.commands.size(), before + 1);  // nothing requested, only the confirmation
  EXPECT_EQ(clientOks(), 2);
  EXPECT_EQ(main().world().itemTemplates.get(1)->name, "Áo 1");
  EXPECT_EQ(main().world().itemTemplates.getOption(0)->name, "Tấn công +#");
  EXPECT_EQ(main().world().arrMobTemplate.size(), 1u);
  EXPECT_EQ(main().gameData().Arr_Head_2Fr, (std::vector<std::vector<int16_t>>{{30, 31}}));

  // A newer item version: only the items are asked for, and no confirmation yet.
  announce(3, 4, 5, 7);
  main().gameData().updateOrLoadParts();
  // One message more than after the load: the item request. The data, map and skill records still
  // match and cause no traffic.
  EXPECT_EQ(sent.commands.size(), before + 2);
  EXPECT_EQ(clientOks(), 2);
}

TEST_F(GameDataTest, ADamagedRecordIsReportedSoThePartIsRequestedAgain) {
  // A record keeps the order mapTemplates writes after its sub-command: version 4, then one map,
  // whose name is cut off. The loader has to answer false instead of letting the read error
  // escape.
  main().rms().saveRMS("KVmap", ByteArray{4, 1});  // a map count with no names
  EXPECT_FALSE(main().gameData().loadMapFromRecords());
  EXPECT_FALSE(main().gameData().loadSkillFromRecords());  // missing
}

TEST_F(GameDataTest, ResourceVersionDecidesWhetherToDownload) {
  // Builds the two actions that carry only a version: 0 offers it, 3 ends the download.
  auto resource = [](int8_t action, int32_t version) {
    myWriter w;
    w.writeByte(action);
    w.writeInt(version);
    return received(-74, w);
  };
  // A download request is a -74 message whose first byte is 1; other -74 traffic is not counted.
  auto downloadsRequested = [this] {
    int n = 0;
    for (size_t i = 0; i < sent.commands.size(); ++i)
      n += sent.commands[i] == -74 && !sent.payloads[i].empty() && sent.payloads[i][0] == 1;
    return n;
  };
  // The resource version is kept as a string record, unlike the part versions, which are read as
  // ints.
  main().rms().saveRMSString("ResVersion", "12");
  dispatch(resource(0, 12));
  EXPECT_EQ(downloadsRequested(), 0);
  dispatch(resource(0, 13));
  EXPECT_EQ(downloadsRequested(), 1);
  dispatch(resource(0, 13));  // the same offer through the other session
  EXPECT_EQ(downloadsRequested(), 1) << "one download at a time";

  // A file, a music file, then the end.
  myWriter file;
  file.writeByte(2);
  // Only the last path component survives, behind an x and the zoom level: at zoom 2 the file is
  // stored as "x25.png".
  file.writeUTF("res/x2/icon/5.png");
  file.writeInt(3);
  for (int8_t b : {7, 8, 9}) file.writeByte(b);
  dispatch(received(-74, file));
  myWriter music;
  music.writeByte(4);
  music.writeUTF("nen");
  writeBlock(music, {1, 2, 3, 4});
  dispatch(received(-74, music));
  myWriter noMusic;
  noMusic.writeByte(4);
  noMusic.writeUTF("rong");
  noMusic.writeInt(1);  // a length of 1 carries no bytes
  dispatch(received(-74, noMusic));
  // The end message is what stores version 13 and allows the next download; until then
  // isLoadingData holds back repeated offers.
  dispatch(resource(3, 13));

  Rms& rms = main().rms();
  const int zoom = main().g().zoomLevel;
  EXPECT_EQ(rms.loadRMS("x" + std::to_string(zoom) + "5.png"), (ByteArray{7, 8, 9}));
  EXPECT_TRUE(rms.loadRMS("music_nen"));
  EXPECT_FALSE(rms.loadRMS("music_rong"));
  // Only "nen" counts; the track without bytes is neither stored nor counted.
  EXPECT_EQ(rms.loadRMSInt("musicSize"), 1);
  EXPECT_EQ(rms.loadRMSString("ResVersion"), "13");
  EXPECT_FALSE(main().controller().isLoadingData);
}

TEST_F(GameDataTest, AMusicTrackIsStoredOnlyUnderASafeName) {
  // One character over the limit, to test its edge.
  const std::string tooLong(ResourceQuota::MAX_TEN + 1, 'a');
  const struct {
    std::string name;
    bool stored;
  } cases[] = {
      {"yen", true},       {"nhac-2.wav", true}, {"../../thoat", false}, {"a/b", false},
      {"..", false},       {".an", false},       {"", false},            {"C:\\x", false},
      {tooLong, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    myWriter music;
    music.writeByte(4);
    music.writeUTF(c.name);
    // Every track carries the same four valid bytes, so the name alone decides whether it is
    // stored.
    writeBlock(music, {1, 2, 3, 4});
    dispatch(received(-74, music));
    EXPECT_EQ(main().rms().loadRMS("music_" + c.name).has_value(), c.stored);
  }
  // All cases share one variant, so this is the total over the loop: the two accepted names.
  EXPECT_EQ(main().gameData().musicCount, 2);
  // Nothing was written beside the store.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(main().engine().dataDir().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("thoat"), std::string::npos) << entry.path();
}

TEST_F(GameDataTest, AResourceLongerThanItsMessageIsRefused) {
  myWriter file;
  file.writeByte(2);
  file.writeUTF("a/b.png");
  // Announces a million bytes where only one follows. The length has to be checked against the
  // rest of the message before it is used.
  file.writeInt(1000000);
  file.writeByte(1);
  dispatch(received(-74, file));
  EXPECT_FALSE(main().rms().loadRMS("x" + std::to_string(main().g().zoomLevel) + "b.png"));
}

TEST_F(GameDataTest, BlocksWithoutDataCreateNoImage) {
  // A length of 1 means no picture even though its byte is present, the same rule as for music.
  // The byte is still written so that the message is complete.
  for (int32_t length : {0, 1}) {
    myWriter w;
    w.writeInt(3);  // icon id
    w.writeInt(length);
    if (length == 1) w.writeByte(5);
    dispatch(received(-67, w));
  }
  // The table must not even grow: an empty slot for icon 3 would fail here.
  EXPECT_TRUE(main().gameData().imgNew.empty());
}

// Fills imgByName, which is keyed by string, whereas icon() fills imgNew, which is indexed by
// number. Both draw on the same budget.
Message pictureByName(const std::string& name, const std::vector<uint8_t>& png) {
  myWriter w;
  w.writeUTF(name);
  w.writeByte(1);
  writeBlock(w, png);
  return received(66, w);
}

Message icon(int32_t id, const std::vector<uint8_t>& png) {
  myWriter w;
  w.writeInt(id);
  writeBlock(w, png);
  return received(-67, w);
}

// Decoded bytes the picture tables hold now.
size_t heldBytes(GameData& d) {
  // Recounts from the pictures themselves at four bytes a pixel, independently of the budget's own
  // counter, so the two can be compared.
  size_t n = 0;
  for (const auto& [name, image] : d.imgByName) n += static_cast<size_t>(image.getWidth() * image.getHeight() * 4);
  // This table is indexed by icon id and may hold empty slots between the ids in use.
  for (const auto& image : d.imgNew)
    if (image) n += static_cast<size_t>(image->getWidth() * image->getHeight() * 4);
  return n;
}

// A server may send any number of pictures under new names: the oldest make room.
TEST_F(GameDataTest, PicturesFromTheServerStayWithinTheirBudget) {
  GameData& d = main().gameData();
  const std::vector<uint8_t> big = test::encodePng(1024, 1024);  // 4 MiB decoded
  constexpr size_t each = 1024 * 1024 * 4;
  // Twice as many as fit, so about half must be dropped. The local name hides the fixture's
  // recording session within this test.
  const int sent = static_cast<int>(2 * GameData::MAX_BYTE_ANH / each);
  for (int i = 0; i < sent; ++i) dispatch(pictureByName("n" + std::to_string(i), big));
  EXPECT_LE(d.pictureBudget.bytes(), GameData::MAX_BYTE_ANH);
  EXPECT_EQ(d.pictureBudget.bytes(), heldBytes(d));
  // The budget is filled as far as whole pictures allow; dropping more than needed would fail
  // here.
  EXPECT_EQ(d.imgByName.size(), GameData::MAX_BYTE_ANH / each);
  EXPECT_FALSE(d.imgByName.count("n0"));
  EXPECT_TRUE(d.imgByName.count("n" + std::to_string(sent - 1)));
  // Both maps are keyed by the same names and must lose an entry together.
  EXPECT_EQ(d.imgByName.size(), d.imgByNameFrames.size());

  // One budget for every table; the same name again replaces, it does not add.
  dispatch(icon(7, big));
  EXPECT_TRUE(d.imgNew.at(7));
  // The last pictures that fit were still held, so the oldest has index sent minus that number. If
  // 16 fitted, 32 would be sent, n16 to n31 would remain, and the icon would push out n16.
  EXPECT_FALSE(d.imgByName.count("n" + std::to_string(sent - GameData::MAX_BYTE_ANH / each)));
  // A replaced picture must give back its old bytes before the new ones are charged, or the
  // counter would drift from the recount.
  dispatch(pictureByName("n" + std::to_string(sent - 1), big));
  EXPECT_EQ(d.pictureBudget.bytes(), heldBytes(d));
  // Clearing has to return the bytes of the dropped pictures to the budget as well.
  d.clearSmallImages();
  EXPECT_EQ(d.pictureBudget.bytes(), heldBytes(d));
}

TEST_F(GameDataTest, AnOversizedPictureIsRefusedBeforeDecoding) {
  test::LogCapture log;
  // Decoded, this would take 20000 x 20000 x 4 bytes, 1.6 billion; the icon below would take 100
  // million. The size has to be judged from what the picture declares.
  dispatch(pictureByName("lon", test::pngDeclaring(20000, 20000)));
  dispatch(icon(3, test::pngDeclaring(5000, 5000)));
  EXPECT_TRUE(main().gameData().imgByName.empty());
  EXPECT_TRUE(main().gameData().imgNew.empty());
  // A refused picture must not be charged.
  EXPECT_EQ(main().gameData().pictureBudget.bytes(), 0u);
  EXPECT_TRUE(log.contains("image from the server refused: picture of 20000x20000 refused"));
}

}  // namespace
}  // namespace kvo
