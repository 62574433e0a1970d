/*
 * Keeps the client's static data (game tables, maps, skills, items) and the pictures the server
 * sends. updateOrLoadParts takes each of the four data parts from its stored records when their
 * version matches the announced one and requests it otherwise. Each reply is decoded, stored with
 * its version and followed by checkReady, which reports to the server once all four versions
 * agree. Resource downloads run as a separate exchange of numbered steps in onResource. Received
 * pictures are charged to pictureBudget, which calls evictPicture to drop entries from the picture
 * tables.
 */
#include "protocol/GameData.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/base/mSystem.h"
#include "protocol/ClientPort.h"
#include "protocol/GameDataDecode.h"
#include "protocol/Service.h"
#include "storage/Rms.h"
#include "wire/Message.h"
#include "wire/messages/Fields.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Resources.h"
#include "world/BgItem.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// The order must match the enum Table below and the list in createData: the same index picks the
// record name here and the block in blocks_.
constexpr const char* TABLE_RECORDS[6] = {"KV_dart", "KV_arrow", "KV_effect",
                                          "KV_image", "KV_part", "KV_skill"};
enum Table { DART, ARROW, EFFECT, IMAGE, PART, SKILL_PAINT };
constexpr int32_t MAX_ICON_ID = 32767;

std::span<const uint8_t> asBytes(const ByteArray& a) {
  return {reinterpret_cast<const uint8_t*>(a.data()), a.size()};
}

// The payload from the byte at `from` on (the version byte of a download).
ByteArray payloadFrom(const myReader& d, int from) {
  return ByteArray(d.buffer.begin() + from, d.buffer.end());
}

// Counts four bytes per pixel, so a 64 by 32 picture costs 8192; a missing one costs 0. The casts
// come before the multiplication so that it is done in size_t.
size_t pictureBytes(const std::optional<Image>& image) {
  return image ? static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight()) * 4 : 0;
}

size_t effectBytes(const EffectData& e) { return e.data.size() + pictureBytes(e.image); }

}  // namespace

// The eviction callback captures this, so the object must stay at one address for as long as the
// budget can call it.
GameData::GameData(Model model, Outbox out, std::atomic<bool>& isLoadingData)
    : pictureBudget(MAX_BYTE_ANH, [this](const PictureBudget::Slot& slot) { evictPicture(slot); }),
      model_(std::move(model)),
      out_(out),
      isLoadingData_(isLoadingData) {}

// ---- -87 game data ----

void GameData::createData(myReader& d) {
  messages::GameDataBlocks data;
  data.read(d);
  model_.map.vcData = data.version;
  // Only parts and images are decoded from these blocks right away; the full tables wait for
  // decodeTables in checkReady.
  storeBlocks({data.darts, data.arrows, data.effects, data.images, data.parts, data.skillPaints});
  model_.rms().deleteRecord("KVdata");
  readPart();
  readImage();
}

void GameData::storeBlocks(const std::vector<ByteArray>& blocks) {
  Rms& rms = model_.rms();
  for (size_t i = 0; i < blocks.size(); ++i) rms.saveRMS(TABLE_RECORDS[i], blocks[i]);
  blocks_ = blocks;
}

void GameData::onGameData(Message& msg) {
  createData(msg.reader());
  // Saved after the blocks, so the version record does not announce data that has not been written
  // yet.
  saveVersion("KVdataVersion", model_.map.vcData);
  isUpdateData = false;
  checkReady();
}

bool GameData::loadDataFromRecords() {
  Rms& rms = model_.rms();
  std::vector<ByteArray> blocks;
  for (const char* name : TABLE_RECORDS) {
    auto b = rms.loadRMS(name);
    // One missing record is enough to fail the load, and blocks_ is still untouched at this point.
    if (!b) return false;
    blocks.push_back(std::move(*b));
  }
  blocks_ = std::move(blocks);
  // The version is taken over only after the tables decode. With damaged records the load fails,
  // and updateOrLoadParts requests the data again.
  if (!decodeTables()) return false;
  model_.map.vcData = static_cast<int8_t>(rms.loadRMSInt("KVdataVersion"));
  readPart();
  readImage();
  return true;
}

// Decodes all six blocks into a local set first, so a block that throws leaves the previous tables
// in place. Returns false when the blocks are not there yet or one does not decode.
bool GameData::decodeTables() {
  if (blocks_.size() != 6) return false;
  try {
    formats::GameDataTables t;
    t.darts = formats::decodeDarts(asBytes(blocks_[DART]));
    t.arrows = formats::decodeArrows(asBytes(blocks_[ARROW]));
    t.effects = formats::decodeEffects(asBytes(blocks_[EFFECT]));
    t.images = formats::decodeImages(asBytes(blocks_[IMAGE]));
    t.parts = formats::decodeParts(asBytes(blocks_[PART]));
    t.skillPaints = formats::decodeSkillPaints(asBytes(blocks_[SKILL_PAINT]));
    // Copied before t is moved into tables, since t holds nothing usable afterwards.
    model_.map.skillPaints = t.skillPaints;
    tables = std::move(t);
    return true;
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameData.decodeTables", e.what());
    return false;
  }
}

void GameData::readPart() {
  if (blocks_.size() != 6) return;
  try {
    parts.clear();
    // std::move is only a cast here, so p.id is still readable as the key. A later part with the
    // same id replaces the earlier one.
    for (auto& p : formats::decodeParts(asBytes(blocks_[PART]))) parts[p.id] = std::move(p);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameScr.readPart", e.what());
  }
}

void GameData::readImage() {
  if (blocks_.size() != 6) return;
  try {
    imageInfos.clear();
    for (auto& i : formats::decodeImages(asBytes(blocks_[IMAGE]))) imageInfos[i.id] = std::move(i);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("SmallImage.readImage", e.what());
  }
}

// ---- -28/6 map templates ----

void GameData::createMap(myReader& d) {
  // Decoding finishes before anything is assigned, so bad input throws while the old map names and
  // templates are still whole.
  MapTemplatesData data = decodeMapTemplates(d);
  World& world = model_.world;
  model_.map.vcMap = data.version;
  model_.tileMap.mapNames = std::move(data.mapNames);
  world.arrNpcTemplate.clear();
  for (auto& t : data.npcTemplates)
    world.arrNpcTemplate.push_back(std::make_shared<const NpcTemplate>(std::move(t)));
  world.arrMobTemplate = std::move(data.mobTemplates);
}

void GameData::onMapTemplates(Message& msg) {
  myReader& d = msg.reader();
  // Reading moves posRead on, so the start is noted first. The record then begins with the version
  // byte, just as createMap expects when loadMapFromRecords feeds it back.
  const int from = d.posRead;
  createMap(d);
  // Written only after createMap has decoded the payload, so input that throws there does not
  // replace the stored record.
  model_.rms().saveRMS("KVmap", payloadFrom(d, from));
  saveVersion("KVmapVersion", model_.map.vcMap);
  checkReady();
}

bool GameData::loadMapFromRecords() {
  auto bytes = model_.rms().loadRMS("KVmap");
  if (!bytes) return false;
  try {
    myReader d(std::move(*bytes));
    createMap(d);
    return true;
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameData.loadMapFromRecords", e.what());
    return false;
  }
}

// ---- -28/7 skill templates ----

void GameData::createSkill(myReader& d) {
  // As in createMap, a decoding error throws before any skill data is replaced.
  SkillTemplatesData data = decodeSkillTemplates(d);
  MapState& scr = model_.map;
  scr.vcSkill = data.version;
  scr.nClasss = std::move(data.nClasss);
  scr.sks = std::move(data.skills);
  sOptionTemplates = std::move(data.sOptionTemplates);
}

void GameData::onSkillTemplates(Message& msg) {
  myReader& d = msg.reader();
  const int from = d.posRead;
  createSkill(d);
  // The record keeps the version byte at its front, which lets loadSkillFromRecords pass it
  // through createSkill again.
  model_.rms().saveRMS("KVskill", payloadFrom(d, from));
  saveVersion("KVskillVersion", model_.map.vcSkill);
  checkReady();
}

bool GameData::loadSkillFromRecords() {
  auto bytes = model_.rms().loadRMS("KVskill");
  if (!bytes) return false;
  try {
    myReader d(std::move(*bytes));
    createSkill(d);
    return true;
  } catch (const std::exception& e) {
    mSystem::logLoiNong("GameData.loadSkillFromRecords", e.what());
    return false;
  }
}

// ---- -28/8 item data ----

void GameData::createItemNew(myReader& d) { loadItemNew(d, true); }

// Applies one part of the item data. isSave is false when the part comes from a record, which
// spares writing back the bytes just read. A part of unknown kind sets the version but is neither
// applied nor stored.
void GameData::loadItemNew(myReader& d, bool isSave) {
  const int from = d.posRead;
  ItemDataPart part = decodeItemData(d);
  World& world = model_.world;
  model_.map.vcItem = part.version;
  switch (part.kind) {
    case ItemDataPart::KIND_OPTIONS:
      world.itemTemplates.itemOptionTemplates.clear();
      for (auto& o : part.options) world.itemTemplates.addOption(std::move(o));
      break;
    // Full templates clear the old ones and then share the adding loop below; a range is added to
    // what is already there.
    case ItemDataPart::KIND_TEMPLATES:
      world.itemTemplates.clear();
      [[fallthrough]];
    case ItemDataPart::KIND_RANGE:
      for (auto& t : part.templates) world.itemTemplates.add(std::move(t));
      break;
    case ItemDataPart::KIND_HEAD_2FR:
      Arr_Head_2Fr = std::move(part.head2Fr);
      break;
    default:
      return;
  }
  if (isSave) storeItemRecord(part.kind, payloadFrom(d, from));
}

void GameData::storeItemRecord(int8_t kind, const ByteArray& whole) {
  model_.rms().saveRMS("KVitem" + std::to_string(kind), whole);
}

void GameData::onItemData(Message& msg) {
  myReader& d = msg.reader();
  // The version byte comes first and the kind second, so the kind sits one past posRead. It is
  // read ahead here because createItemNew consumes the payload and returns nothing; the bounds
  // check covers a payload too short to hold it.
  const int kindAt = d.posRead + 1;
  const bool isRange = kindAt < static_cast<int>(d.buffer.size()) &&
                       d.buffer[static_cast<size_t>(kindAt)] == ItemDataPart::KIND_RANGE;
  createItemNew(d);
  // Only the range part completes an item update. The other kinds are stored but leave the version
  // record alone, so an update cut short before the range does not count as current at the next
  // start.
  if (!isRange) return;
  saveVersion("KVitemVersion", model_.map.vcItem);
  isUpdateItem = false;
  checkReady();
}

bool GameData::loadItemsFromRecords() {
  Rms& rms = model_.rms();
  // The order matters: the full templates clear the table, so they must be loaded before the range
  // that adds to it.
  for (const char* name : {"KVitem0", "KVitem1", "KVitem2", "KVitem100"}) {
    auto bytes = rms.loadRMS(name);
    if (!bytes) return false;
    try {
      myReader d(std::move(*bytes));
      loadItemNew(d, false);
    } catch (const std::exception& e) {
      mSystem::logLoiNong("GameData.loadItemsFromRecords", e.what());
      return false;
    }
  }
  // Each part above has set vcItem to its own version byte; the saved version replaces the last of
  // them for the comparison in allVersionsMatch.
  model_.map.vcItem = static_cast<int8_t>(rms.loadRMSInt("KVitemVersion"));
  return true;
}

// ---- readiness ----

void GameData::updateOrLoadParts() {
  MapState& scr = model_.map;
  Rms& rms = model_.rms();
  Service& service = out_.server;
  auto current = [&rms](const char* record, int8_t announced) {
    return rms.loadRMSInt(record) == announced;
  };
  // The records are read only when their version matches. If it differs, or the load fails, the
  // part is requested and its handler calls checkReady on arrival.
  if (!(current("KVdataVersion", scr.vsData) && loadDataFromRecords())) {
    isUpdateData = true;
    service.updateData();
  }
  if (!(current("KVmapVersion", scr.vsMap) && loadMapFromRecords())) service.updateMap();
  if (!(current("KVskillVersion", scr.vsSkill) && loadSkillFromRecords())) service.updateSkill();
  if (!(current("KVitemVersion", scr.vsItem) && loadItemsFromRecords())) {
    isUpdateItem = true;
    service.updateItem();
  }
  // Finishes at once when all four parts came from records; otherwise the versions normally still
  // differ and this returns without effect.
  checkReady();
}

void GameData::saveVersion(const char* record, int8_t version) {
  model_.rms().saveRMSInt(record, version);
}

bool GameData::allVersionsMatch() const {
  const MapState& s = model_.map;
  return s.vcData == s.vsData && s.vcMap == s.vsMap && s.vcSkill == s.vsSkill &&
         s.vcItem == s.vsItem;
}

void GameData::checkReady() {
  if (!allVersionsMatch()) return;
  // Needed for downloaded data, since createData stores the blocks without building the tables or
  // the model's skill paints.
  decodeTables();
  readPart();
  readImage();
  model_.map.isLoadAllData = true;
  out_.server.clientOk();
}

// ---- -74 resources ----

int32_t GameData::percent() const {
  // Guards the division before a count has arrived. With 8 files announced, 3 received give 300 /
  // 8 = 37 percent, and 9 received give 112, capped to 100.
  if (resourceCount <= 0) return 0;
  return std::min<int32_t>(100, resourceReceived * 100 / resourceCount);
}

void GameData::onResource(Message& msg) {
  myReader& d = msg.reader();
  Service& service = out_.server;
  // When resources are not wanted, step 3 is answered without reading the payload, and the client
  // goes back to the server screen.
  if (!isGetResourceFromServer) {
    service.getResource(3);
    showServerScreen();
    return;
  }
  const int8_t action = d.readByte();
  // A download runs through the actions in turn: 0 offers a version and is answered with 1, action
  // 1 gives the file count and is answered with 2, then files (2) and music (4) arrive until 3
  // ends it.
  switch (action) {
    case 0: {
      const int32_t version = d.readInt();
      const auto stored = model_.rms().loadRMSString("ResVersion");
      // Without a stored version, -1 stands in, so any other offered version starts a download.
      const int32_t storedVersion = stored ? std::atoi(stored->c_str()) : -1;
      if (storedVersion == version) {
        showServerScreen();
      } else if (!isDownloadingResources) {  // a second offer (both sessions) starts no second download
        isDownloadingResources = true;
        musicCount = 0;
        service.getResource(1);
      }
      break;
    }
    case 1:
      resourceCount = d.readShort();
      resourceReceived = 0;
      service.getResource(2);
      break;
    case 2:
      onResourceFile(d);
      break;
    case 3:
      onResourceEnd(d);
      break;
    case 4: {
      messages::MusicFile music;
      music.read(d);
      // Music that is empty or that storeResource turns down is not counted, so musicCount covers
      // stored files only.
      if (music.bytes.empty() || !storeResource(MUSIC_RECORD_PREFIX, music.name, music.bytes)) break;
      ++musicCount;
      break;
    }
    default:
      break;
  }
}

void GameData::onResourceFile(myReader& d) {
  isLoadingData_ = true;
  messages::ResourceFile file;
  file.read(d);
  const std::string& path = file.path;
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last path segment names the record: "a/b.png" gives "b.png". A path ending in a slash
  // leaves an empty name and is refused before it counts as received.
  if (name.empty() || name == "." || name == "..")
    throw StreamError("resource path \"" + path + "\" names no file");
  ++resourceReceived;
  out_.client.closeDialog();
  storeResource("x" + std::to_string(out_.client.zoomLevel()), name, file.bytes);
}

void GameData::onResourceEnd(myReader& d) {
  const int32_t version = d.readInt();
  Rms& rms = model_.rms();
  rms.saveRMSInt("musicSize", musicCount);
  isLoadingData_ = false;
  // Written only at the end of the download, so one that breaks off keeps the old version and is
  // offered again.
  rms.saveRMSString("ResVersion", std::to_string(version));
  isDownloadingResources = false;
  out_.server.getResource(3);
  out_.client.closeDialog();
  showServerScreen();
}

// Created on first use, with default limits unless setResourceLimits came earlier. That method
// replaces the object, so do not keep the returned reference across a call to it.
ResourceQuota& GameData::resourceQuota() {
  if (!resourceQuota_) resourceQuota_ = std::make_unique<ResourceQuota>(model_.rms());
  return *resourceQuota_;
}

void GameData::setResourceLimits(ResourceQuota::Limits limits) {
  resourceQuota_ = std::make_unique<ResourceQuota>(model_.rms(), limits);
}

std::string GameData::serverKey() { return out_.client.serverAddress(); }

bool GameData::storeResource(std::string_view prefix, std::string_view name, const ByteArray& bytes) {
  return resourceQuota().store(serverKey(), prefix, name, bytes);
}

void GameData::showServerScreen() { out_.client.showServerScreen(); }

// ---- images and effects ----

std::optional<Image> GameData::decodeImage(const ByteArray& bytes) const {
  // An empty block means no picture and gives no warning; bytes that do not decode are logged with
  // the reason.
  if (bytes.empty()) return std::nullopt;
  std::string error;
  auto image = Image::createImage(
      std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                           reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()),
      &error);
  if (!image) mSystem::warn("image from the server refused: " + error);
  return image;
}

void GameData::onIconImage(Message& msg) {
  myReader& d = msg.reader();
  const int32_t id = d.readInt();
  auto image = decodeImage(messages::readBlock(d));
  if (!image) return;
  if (id < 0 || id > MAX_ICON_ID) throw StreamError("icon id " + std::to_string(id) + " out of range");
  // The list is indexed by icon id and grows to fit: id 500 makes it 501 long. The range check
  // above keeps it at 32768 entries at most.
  if (imgNew.size() <= static_cast<size_t>(id)) imgNew.resize(static_cast<size_t>(id) + 1);
  // Charged before the picture is stored, so an eviction made during the charge works on the old
  // entries and not on the new one.
  pictureBudget.charge({PictureBudget::Table::Icon, std::to_string(id)}, pictureBytes(image));
  imgNew[static_cast<size_t>(id)] = std::move(image);
}

void GameData::onEffectData(Message& msg) {
  myReader& d = msg.reader();
  const int16_t id = d.readShort();
  EffectData e;
  e.data = messages::readBlock(d);
  e.newBossFormat = d.readByte() != 0;
  e.image = decodeImage(messages::readBlock(d));
  // Unlike an icon, an effect is kept even without a usable picture; its data bytes are charged
  // all the same.
  pictureBudget.charge({PictureBudget::Table::Effect, std::to_string(id)}, effectBytes(e));
  effects[id] = std::move(e);
}

void GameData::onImageByName(Message& msg) {
  myReader& d = msg.reader();
  const std::string name = d.readUTF();
  const int8_t frames = d.readByte();
  ByteArray bytes = messages::readBlock(d);
  auto image = decodeImage(bytes);
  if (!image) {
    mSystem::logLoiNong("readGetImgByName " + name, "the picture does not decode");
    return;
  }
  pictureBudget.charge({PictureBudget::Table::ByName, name}, pictureBytes(image));
  imgByName[name] = *image;
  imgByNameFrames[name] = frames;
  storeResource("ImgByName_" + std::to_string(out_.client.zoomLevel()), name, bytes);
  out_.client.imageByNameArrived(name, *image);
}

void GameData::onMobTemplateData(Message& msg) {
  myReader& d = msg.reader();
  const int templateId = d.readUnsignedByte();
  EffectData e;
  e.newBossFormat = d.readByte() != 0;
  e.data = messages::readBlock(d);
  e.image = decodeImage(messages::readBlock(d));
  const int8_t dataType = d.readByte();
  // Only types 1 and 2 carry this extra block. For other types, frames received earlier for the
  // template stay.
  if (dataType == 1 || dataType == 2) frameHT_NEWBOSS[templateId] = messages::readBlock(d);
  if (e.image) {
    for (const auto& mob : model_.map.vMob) {
      if (mob->templateId != templateId) continue;
      // Mobs already on the map take their size from the new picture, which may arrive after they
      // do.
      mob->w = e.image->getWidth();
      mob->h = e.image->getHeight();
    }
  }
  const auto boss = frameHT_NEWBOSS.find(templateId);
  const size_t bossBytes = boss == frameHT_NEWBOSS.end() ? 0 : boss->second.size();
  // The boss frames are charged with the template, even when an earlier message brought them,
  // because evictPicture drops both together.
  pictureBudget.charge({PictureBudget::Table::MobTemplate, std::to_string(templateId)}, effectBytes(e) + bossBytes);
  mobTemplateData[templateId] = std::move(e);
}

void GameData::onBgItemImage(Message& msg) {
  myReader& d = msg.reader();
  const int16_t id = d.readShort();
  const int32_t size = d.readInt();
  // Checked before the buffer is allocated: a size of 5000 with 1200 bytes left throws instead of
  // reserving memory for data that was not sent.
  if (size < 0 || size > d.available())
    throw StreamError("background picture of " + std::to_string(size) + " bytes, only " +
                      std::to_string(d.available()) + " sent");
  ByteArray bytes(static_cast<size_t>(size));
  d.read(bytes, 0, size);
  auto image = decodeImage(bytes);
  if (!image) return;
  pictureBudget.charge({PictureBudget::Table::BgItem, std::to_string(id)}, pictureBytes(image));
  model_.bgItemImages.imgNew[std::to_string(id)] = std::make_shared<Image>(*image);
  const int zoom = out_.client.zoomLevel();
  if (zoom >= 2) storeResource("bgItem" + std::to_string(zoom), std::to_string(id), bytes);
}

// Undoes what the handlers stored for a slot. The numeric keys come from std::to_string at the
// charge, so they parse back, negative effect ids included.
void GameData::evictPicture(const PictureBudget::Slot& slot) {
  using Table = PictureBudget::Table;
  switch (slot.table) {
    case Table::Icon:
      // The entry is emptied but not removed, because removing it would shift the ids of all later
      // icons.
      if (const auto id = static_cast<size_t>(std::stoul(slot.key)); id < imgNew.size()) imgNew[id].reset();
      break;
    case Table::Effect:
      effects.erase(std::stoi(slot.key));
      break;
    case Table::MobTemplate:
      mobTemplateData.erase(std::stoi(slot.key));
      frameHT_NEWBOSS.erase(std::stoi(slot.key));
      break;
    case Table::ByName:
      imgByName.erase(slot.key);
      imgByNameFrames.erase(slot.key);
      break;
    case Table::BgItem:
      model_.bgItemImages.imgNew.erase(slot.key);
      break;
  }
}

std::optional<Image> GameData::storedBgItemImage(int16_t idImage) {
  const int zoom = out_.client.zoomLevel();
  // Zoom and id are joined without a separator: zoom 2 and id 17 give "bgItem217".
  auto bytes = model_.rms().loadRMS("bgItem" + std::to_string(zoom) + std::to_string(idImage));
  if (!bytes) return std::nullopt;
  return decodeImage(*bytes);
}

}  // namespace kvo
