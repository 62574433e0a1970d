// Clan, friends, enemies, consignment, combination, achievements, ranking, magic tree and
// radar: the layouts of wire/messages/ServerDefined.h, decoded into the variant's world.
#include <algorithm>

#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/ServerDefined.h"

namespace kvo::handlers {
using namespace messages;

// Replaces the whole clan record in the world and copies its main fields to the own character, so
// both hold the same data after the call. An id of -1 stands for having no clan.
void clanInfo(HandlerContext& c, Message& msg) {
  World& w = world(c);
  w.clanInfo = decode<ClanInfo>(msg);
  w.hasClan = w.clanInfo.id != -1;
  auto mine = me(c);
  mine->clanID = w.clanInfo.id;
  mine->clan.ID = w.clanInfo.id;
  mine->clan.name = w.clanInfo.name;
  mine->clan.slogan = w.clanInfo.slogan;
  mine->clan.leaderName = w.clanInfo.leaderName;
  mine->clan.level = w.clanInfo.level;
  mine->clan.power = w.clanInfo.power;
  // The member count is taken from the length of the decoded list: twelve entries give 12.
  mine->clan.currMember = static_cast<int32_t>(w.clanInfo.members.size());
  mine->clan.maxMember = w.clanInfo.maxMember;
  ui(c).panel = "clan";
}

// Applies one change to the stored member list, matching by charId. A join for someone already
// listed overwrites the entry, so no duplicate appears; a leave or a role change for an unknown
// member does nothing. A role change copies the role alone and keeps the other fields.
void clanMemberChange(HandlerContext& c, Message& msg) {
  auto change = decode<ClanMemberChange>(msg);
  auto& members = world(c).clanInfo.members;
  auto same = [&](const ClanMember& m) { return m.charId == change.member.charId; };
  auto it = std::find_if(members.begin(), members.end(), same);
  if (change.action == ClanMemberChange::JOIN) {
    if (it == members.end()) members.push_back(change.member);
    else *it = change.member;
  } else if (change.action == ClanMemberChange::LEAVE) {
    if (it != members.end()) members.erase(it);
  } else if (change.action == ClanMemberChange::ROLE && it != members.end()) {
    it->role = change.member.role;
  }
}

// Messages and members each replace their own part of clanInfo as a whole and leave the rest of
// the record untouched.
void clanMessages(HandlerContext& c, Message& msg) { world(c).clanInfo.messages = decode<ClanMessages>(msg).messages; }
void clanMembers(HandlerContext& c, Message& msg) { world(c).clanInfo.members = decode<ClanMembers>(msg).members; }
void clanSearch(HandlerContext& c, Message& msg) { world(c).clanSearch = decode<ClanSearch>(msg).clans; }

// Action 0 brings the icon list, which replaces the stored one; other actions only show their
// text.
void clanAction(HandlerContext& c, Message& msg) {
  auto a = decode<ClanAction>(msg);
  if (a.action == 0) world(c).clanIcons = std::move(a.icons);
  else addInfo(c, a.text);
}

// The invitation is kept in the world and marked pending, while its text is put up as a yes/no
// dialog.
void clanInvite(HandlerContext& c, Message& msg) {
  World& w = world(c);
  w.clanInvite = decode<ClanInvite>(msg);
  w.clanInvitePending = true;
  ui(c).yesNoDialog = w.clanInvite.text;
  ui(c).dialogOpen = true;
}

void clanImages(HandlerContext& c, Message& msg) { world(c).clanImages = decode<ClanImageList>(msg).images; }

// Parts are stored by image id, so a second message for the same image replaces its parts and
// leaves other images alone.
void clanImageParts(HandlerContext& c, Message& msg) {
  auto p = decode<ClanImageParts>(msg);
  world(c).clanImageParts[p.imageId] = std::move(p.parts);
}

namespace {

// Shared by friends and enemies. A LIST replaces everything, while ADD and REMOVE use just the
// first entry, matched by charId. The change is taken by value so its entries can be moved into
// the list.
void applyPlayerList(std::vector<PlayerEntry>& list, PlayerListChange change) {
  if (change.action == PlayerListChange::LIST) {
    list = std::move(change.entries);
    return;
  }
  // front() on an empty vector is undefined, so a change without entries must end here.
  if (change.entries.empty()) return;
  const PlayerEntry& e = change.entries.front();
  auto it = std::find_if(list.begin(), list.end(), [&](const PlayerEntry& x) { return x.charId == e.charId; });
  if (change.action == PlayerListChange::ADD) {
    if (it == list.end()) list.push_back(e);
    else *it = e;
  } else if (change.action == PlayerListChange::REMOVE && it != list.end()) {
    list.erase(it);
  }
}

}  // namespace

// -80: the friend list (it opens when the whole list comes) or one change of it.
void friends(HandlerContext& c, Message& msg) {
  auto change = readAsFar<PlayerListChange>(msg, "Controller.friends");
  // Noted before the change is moved into applyPlayerList, since it is needed again after that.
  const bool whole = change.action == PlayerListChange::LIST;
  applyPlayerList(world(c).friends, std::move(change));
  ui(c).panel = "friend";
  if (whole) c.client.showScreen(ClientPort::Screen::FriendList);
}

// Follows the same list rules as friends, but only names the panel and requests no screen.
void enemies(HandlerContext& c, Message& msg) {
  applyPlayerList(world(c).enemies, decode<PlayerListChange>(msg));
  ui(c).panel = "enemy";
}

void consignment(HandlerContext& c, Message& msg) {
  world(c).consignPage = decode<ConsignPage>(msg);
  ui(c).panel = "consign";
}

void combination(HandlerContext& c, Message& msg) {
  world(c).combination = decode<Combination>(msg);
  ui(c).panel = "combine";
}

void achievements(HandlerContext& c, Message& msg) {
  world(c).achievements = decode<Achievements>(msg).list;
  ui(c).panel = "achievement";
}

void ranking(HandlerContext& c, Message& msg) {
  world(c).ranking = decode<Ranking>(msg);
  ui(c).panel = "top";
}

void magicTree(HandlerContext& c, Message& msg) {
  auto t = decode<MagicTree>(msg);
  World& w = world(c);
  if (t.action == MagicTree::MENU) {
    // The menu is copied to the world before its captions are moved into the shown menu; in the
    // other order the stored copy could be empty. The stored tree itself is not touched by a menu
    // message.
    w.magicTreeMenu = t.menu;
    ServerUi::Menu m;
    m.action = ServerUi::MENU_SERVER;
    m.captions = std::move(t.menu);
    ui(c).showMenu(std::move(m));
    return;
  }
  w.magicTree = std::move(t);
}

// The cards are kept in the world and their ids repeated in the map state, in the same order.
// Clearing the ids first keeps those of an earlier message from staying behind.
void radar(HandlerContext& c, Message& msg) {
  world(c).radar = decode<Radar>(msg).cards;
  mapState(c).radaList.clear();
  for (const auto& card : world(c).radar) mapState(c).radaList.push_back(card.id);
}

}  // namespace kvo::handlers
