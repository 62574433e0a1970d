#pragma once
// What building the map graph reads from the game around it and asks of it: the own
// character, the travel switches, the current map and the capsule's destination list. Route
// travel implements it over its variant; the graph code itself stays free of the variant.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

class XmapGame {
 public:
  // The capsules travel may use, by item template id.
  enum class Capsule : int { Normal = 193, Vip = 194 };

  virtual ~XmapGame() = default;

  virtual int gender() const = 0;      // cgender, 0 to 2; also the home planet
  virtual int mainTaskId() const = 0;  // taskMaint.taskId
  virtual bool isMyCharDie() const = 0;
  virtual bool hasBagItem(int itemTemplateId) const = 0;

  virtual bool isUseCapsule(Capsule capsule) const = 0;  // the travel switch of that capsule
  // Uses the capsule so that the server sends its destination list, which travel swallows.
  virtual void useCapsule(Capsule capsule) = 0;
  // False from the capsule's use until its destination list has arrived.
  virtual bool isShowPanelMapTrans() const = 0;
  virtual std::vector<std::string> capsuleMapNames() const = 0;  // the list's map names
  virtual int idMapCapsuleReturn() const = 0;  // where the transport panel was last used

  virtual int currentMapId() const = 0;
  virtual std::string currentMapName() const = 0;
  virtual size_t gameMapNameCount() const = 0;  // entries of the game's own map-name table

  virtual int64_t currentTimeMillis() const = 0;
  virtual void addInfo(const std::string& text) = 0;  // the information line
};

}  // namespace kvo
