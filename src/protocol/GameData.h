#pragma once
// The versioned game data of one variant (-87, -28/6, -28/7, -28/8): decoding it from the
// network or from its records, storing it, and the readiness check that confirms to the
// server once all four versions match. Also the image tables the image and effect
// messages fill (-67, -66, 66, 11, -32) and the resource download (-74).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Image.h"
#include "wire/Bytes.h"
#include "protocol/GameDataDecode.h"
#include "protocol/HandlerContext.h"
#include "protocol/PictureBudget.h"
#include "storage/ResourceQuota.h"
#include "world/formats/GameDataTables.h"

namespace kvo {

class Message;
class myReader;

// Animation data of an effect or a monster template, as received.
struct EffectData {
  ByteArray data;
  bool newBossFormat = false;
  std::optional<Image> image;
};

class GameData {
 public:
  // Decoded bytes the pictures from the server may take together (PictureBudget.h).
  static constexpr size_t MAX_BYTE_ANH = size_t{64} << 20;

  // isLoadingData: set while a resource download runs.
  GameData(Model model, Outbox out, std::atomic<bool>& isLoadingData);

  // -87: version and the six tables, stored as received (a cut-short message stores none).
  void createData(myReader& d);
  void onGameData(Message& msg);
  // -28/6, -28/7 (after the sub-command byte): decode, keep the whole payload, version.
  void createMap(myReader& d);
  void onMapTemplates(Message& msg);
  void createSkill(myReader& d);
  void onSkillTemplates(Message& msg);
  // -28/8: decodes one kind; with isSave the payload is stored under its kind's record.
  void createItemNew(myReader& d);
  void loadItemNew(myReader& d, bool isSave);
  void onItemData(Message& msg);

  // After the server announced vsData...vsItem (-28/4): each part whose stored version
  // matches is loaded from its records, every other one (or one whose records fail) is
  // requested; then the readiness check runs.
  void updateOrLoadParts();

  // Loads a part the server reports as current from its records; false when a record is
  // missing or damaged (the caller then requests the part).
  bool loadDataFromRecords();
  bool loadMapFromRecords();
  bool loadSkillFromRecords();
  bool loadItemsFromRecords();

  // When all four version pairs match: decode the tables and send clientOk.
  void checkReady();
  bool allVersionsMatch() const;

  // Resources (-74).
  void onResource(Message& msg);
  int32_t resourceCount = 0;     // files announced by -74/1
  int32_t resourceReceived = 0;  // files stored so far
  int32_t percent() const;
  int32_t musicCount = 0;
  // A music track of the download is kept as this + its name.
  static constexpr std::string_view MUSIC_RECORD_PREFIX = "music_";
  bool isGetResourceFromServer = true;
  bool isDownloadingResources = false;
  // Parts requested and not yet received (LoginScr.isUpdateData / isUpdateItem).
  bool isUpdateData = false, isUpdateItem = false;

  // Image and effect messages.
  void onIconImage(Message& msg);       // -67
  void onEffectData(Message& msg);      // -66
  void onImageByName(Message& msg);     // 66
  void onMobTemplateData(Message& msg); // 11
  void onBgItemImage(Message& msg);     // -32

  // The records a server makes us keep (-74 files and music, 66, -32), under its quota.
  ResourceQuota& resourceQuota();
  // Other limits than the defaults (tests); takes effect at once.
  void setResourceLimits(ResourceQuota::Limits limits);
  // The server those records are counted for: the main session's endpoint.
  std::string serverKey();

  // Small images (icons) by id; grown to fit.
  std::vector<std::optional<Image>> imgNew;
  void clearSmallImages() {
    imgNew.clear();
    pictureBudget.releaseTable(PictureBudget::Table::Icon);
  }
  // A stored background item picture for the current zoom (record "bgItem" + zoom + id).
  std::optional<Image> storedBgItemImage(int16_t idImage);

  // Decoded tables.
  formats::GameDataTables tables;
  std::map<int16_t, formats::PartInfo> parts;         // by part id (readPart)
  std::map<int16_t, formats::ImageInfo> imageInfos;   // by small image id (readImage)
  std::map<int32_t, EffectData> effects;              // -66 by effect id
  std::map<int32_t, EffectData> mobTemplateData;      // 11 by monster template id
  std::map<int32_t, ByteArray> frameHT_NEWBOSS;       // boss frames of 11, by template
  std::map<std::string, Image> imgByName;             // 66
  std::map<std::string, int32_t> imgByNameFrames;
  std::vector<std::vector<int16_t>> Arr_Head_2Fr;
  std::vector<SkillOptionTemplate> sOptionTemplates;
  // What the picture tables above hold; evicts from them when over MAX_BYTE_ANH.
  PictureBudget pictureBudget;

 private:
  void storeBlocks(const std::vector<ByteArray>& blocks);
  bool decodeTables();
  void readPart();
  void readImage();
  void saveVersion(const char* record, int8_t version);
  void storeItemRecord(int8_t kind, const ByteArray& whole);
  void onResourceFile(myReader& d);
  void onResourceEnd(myReader& d);
  void showServerScreen();
  std::optional<Image> decodeImage(const ByteArray& bytes) const;
  void evictPicture(const PictureBudget::Slot& slot);
  bool storeResource(std::string_view prefix, std::string_view name, const ByteArray& bytes);

  Model model_;
  Outbox out_;
  std::atomic<bool>& isLoadingData_;
  std::unique_ptr<ResourceQuota> resourceQuota_;  // made on first use, over the variant's records
  // The six tables as received (also the records' content).
  std::vector<ByteArray> blocks_;
};

}  // namespace kvo
