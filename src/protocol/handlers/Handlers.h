/*
 * Declares the functions that messages are routed to. Apart from three skill shortcut functions
 * that take a list of ids, they share one shape: the context and the message by reference, and no
 * result. That lets the routing treat them alike, and it means a handler reports nothing back by
 * return value; its effects show in the context it was given. Reading moves the message's reader
 * forward, so a handler has to take the fields in the order they were sent. The decode helpers of
 * HandlerSupport.h let a StreamError through to the caller, while readAsFar and readItemsInto
 * catch it.
 */
#pragma once
// Every message handler of the client, by group. Each reads its payload (after the
// sub-command byte for -28, -29 and -30), changes the model and owes the rest through the
// outbox of its context. The rows that route commands to them are in DispatchRows.cpp.
#include <cstdint>
#include <vector>

#include "protocol/HandlerContext.h"

namespace kvo {
// Declared here in kvo and not inside handlers, where it would name a different type,
// kvo::handlers::Message. References need no full definition, so a source file that reads a
// message has to include wire/Message.h, directly or through HandlerSupport.h.
class Message;
}

namespace kvo::handlers {

// login, accounts, data versions, alerts (LoginHandlers.cpp)
void charList(HandlerContext& c, Message& msg);
// Has the same type as its neighbours, so the compiler cannot notice when a command is routed to
// the wrong one; swapping this with serverAlert would still build.
void loginAnswer(HandlerContext& c, Message& msg);
void serverAlert(HandlerContext& c, Message& msg);
void dataVersions(HandlerContext& c, Message& msg);
void serverList(HandlerContext& c, Message& msg);
void pingAnswer(HandlerContext& c, Message& msg);

// Controller2's own commands (Controller2Handlers.cpp)
void effectOnChar(HandlerContext& c, Message& msg);
void luckyRound(HandlerContext& c, Message& msg);
void luckyNumber(HandlerContext& c, Message& msg);
void freeInput(HandlerContext& c, Message& msg);
void holdEffects(HandlerContext& c, Message& msg);
void mpPercent(HandlerContext& c, Message& msg);
void npcStatus(HandlerContext& c, Message& msg);
void checkMap(HandlerContext& c, Message& msg);
void checkController(HandlerContext& c, Message& msg);
void ownRank(HandlerContext& c, Message& msg);
void eventPercent(HandlerContext& c, Message& msg);
void readByteIgnored(HandlerContext& c, Message& msg);
void powerInfo(HandlerContext& c, Message& msg);
void imageSources(HandlerContext& c, Message& msg);
void serverData(HandlerContext& c, Message& msg);
void itemTime(HandlerContext& c, Message& msg);
void pkFlags(HandlerContext& c, Message& msg);
void loginSaved(HandlerContext& c, Message& msg);
void temporaryAccount(HandlerContext& c, Message& msg);
void petFollow(HandlerContext& c, Message& msg);
void openRegister(HandlerContext& c, Message& msg);
void backToLogin(HandlerContext& c, Message& msg);
void bossSkill(HandlerContext& c, Message& msg);
void bossEat(HandlerContext& c, Message& msg);
void vipChat(HandlerContext& c, Message& msg);
void modNotification(HandlerContext& c, Message& msg);
void itemOptionDetails(HandlerContext& c, Message& msg);
void bigBossShown(HandlerContext& c, Message& msg);
void bigBossAction(HandlerContext& c, Message& msg);
void mapEffect(HandlerContext& c, Message& msg);
void textAndByteIgnored(HandlerContext& c, Message& msg);
void advertisement(HandlerContext& c, Message& msg);
void loginQueue(HandlerContext& c, Message& msg);
void setCharPos(HandlerContext& c, Message& msg);
void npcBubble(HandlerContext& c, Message& msg);
void fusion(HandlerContext& c, Message& msg);

// map entry, tile sets, game data, downloads, travel (MapHandlers.cpp)
void mapEntry(HandlerContext& c, Message& msg);
// A definition has to sit in kvo::handlers with exactly these parameters. With others it becomes a
// separate overload, and the mistake shows up only at link time, when the routed function turns
// out to have no body.
void tileSets(HandlerContext& c, Message& msg);
void mapGrid(HandlerContext& c, Message& msg);
void gameData(HandlerContext& c, Message& msg);
void mapTemplates(HandlerContext& c, Message& msg);
void skillTemplates(HandlerContext& c, Message& msg);
void itemData(HandlerContext& c, Message& msg);
void resource(HandlerContext& c, Message& msg);
void iconImage(HandlerContext& c, Message& msg);
void effectData(HandlerContext& c, Message& msg);
void imageByName(HandlerContext& c, Message& msg);
void mobTemplateData(HandlerContext& c, Message& msg);
void bgItemImage(HandlerContext& c, Message& msg);
void transport(HandlerContext& c, Message& msg);

// characters on the map (CharHandlers.cpp)
void charEnter(HandlerContext& c, Message& msg);
void charLeave(HandlerContext& c, Message& msg);
void charBag(HandlerContext& c, Message& msg);
void charMove(HandlerContext& c, Message& msg);
void charDie(HandlerContext& c, Message& msg);
void charRevive(HandlerContext& c, Message& msg);
void charTeleport(HandlerContext& c, Message& msg);
void charTransform(HandlerContext& c, Message& msg);
void charClanId(HandlerContext& c, Message& msg);
void charsUpdate(HandlerContext& c, Message& msg);
void charMoveFast(HandlerContext& c, Message& msg);
void killTargetNotice(HandlerContext& c, Message& msg);
void killTargetSet(HandlerContext& c, Message& msg);
void killTargetReset(HandlerContext& c, Message& msg);
void mapChat(HandlerContext& c, Message& msg);
void charFullInfo(HandlerContext& c, Message& msg);
void charSpeed(HandlerContext& c, Message& msg);
void charHp(HandlerContext& c, Message& msg);
void charWeapon(HandlerContext& c, Message& msg);
void charBody(HandlerContext& c, Message& msg);
void charLeg(HandlerContext& c, Message& msg);
void charValues(HandlerContext& c, Message& msg);
void charHit(HandlerContext& c, Message& msg);
void charHpPos(HandlerContext& c, Message& msg);
void charPkType(HandlerContext& c, Message& msg);

// the skill shortcuts (SkillKeyHandlers.cpp)
void skillKeys(HandlerContext& c, Message& msg);
void skillKeysByName(HandlerContext& c, Message& msg);
// Takes ids that are already decoded, not a message, so it does not fit the common handler type
// and cannot be routed to like the others. The ids are signed bytes, so they range from -128 to
// 127 and a byte sent as 255 arrives as -1.
void onKSkill(HandlerContext& c, const std::vector<int8_t>& ids);
// Shares its parameters with onKSkill and onCSkill, so a mix-up between the three compiles without
// complaint.
void onOSkill(HandlerContext& c, const std::vector<int8_t>& ids);
void onCSkill(HandlerContext& c, const std::vector<int8_t>& ids);

// monsters (MobHandlers.cpp)
void mobHit(HandlerContext& c, Message& msg);
void mobMiss(HandlerContext& c, Message& msg);
void mobAttackChar(HandlerContext& c, Message& msg);
void mobAttackMe(HandlerContext& c, Message& msg);
void mobDie(HandlerContext& c, Message& msg);
void mobRespawn(HandlerContext& c, Message& msg);
void mobDropEffect(HandlerContext& c, Message& msg);
void mobDisable(HandlerContext& c, Message& msg);
void mobDontMove(HandlerContext& c, Message& msg);
void mobFire(HandlerContext& c, Message& msg);
void mobIce(HandlerContext& c, Message& msg);
void mobWind(HandlerContext& c, Message& msg);
void mobMaxHp(HandlerContext& c, Message& msg);
void mobLevelBoss(HandlerContext& c, Message& msg);
void mobMeAttack(HandlerContext& c, Message& msg);
void mobHold(HandlerContext& c, Message& msg);

// items on the ground (ItemMapHandlers.cpp)
void itemPlaced(HandlerContext& c, Message& msg);
void itemDroppedByChar(HandlerContext& c, Message& msg);
void itemDroppedByMe(HandlerContext& c, Message& msg);
void itemPickedByChar(HandlerContext& c, Message& msg);
void itemPickedByMe(HandlerContext& c, Message& msg);
void itemRemoved(HandlerContext& c, Message& msg);

// skills and hits (AttackHandlers.cpp)
void skillOnMobs(HandlerContext& c, Message& msg);
// Not to be confused with useSkill in HandlerSupport.h, which takes a Char and a skill id and puts
// that skill into the character's lists.
void skillUse(HandlerContext& c, Message& msg);
void skillOnChars(HandlerContext& c, Message& msg);
void charInjured(HandlerContext& c, Message& msg);

// the own character (MyCharHandlers.cpp)
void meCharFull(HandlerContext& c, Message& msg);
void meClass(HandlerContext& c, Message& msg);
void meSkills(HandlerContext& c, Message& msg);
void meMoney(HandlerContext& c, Message& msg);
void meHp(HandlerContext& c, Message& msg);
void meMp(HandlerContext& c, Message& msg);
void meBoxGold(HandlerContext& c, Message& msg);
void meSkillLearnt(HandlerContext& c, Message& msg);
void meDie(HandlerContext& c, Message& msg);
void meRevive(HandlerContext& c, Message& msg);
void meExp(HandlerContext& c, Message& msg);
void meYen(HandlerContext& c, Message& msg);
void meGoldYen(HandlerContext& c, Message& msg);
void meGold(HandlerContext& c, Message& msg);
void meMoneySet(HandlerContext& c, Message& msg);
void meKillCount(HandlerContext& c, Message& msg);
void meMaxStamina(HandlerContext& c, Message& msg);
void meStamina(HandlerContext& c, Message& msg);
void meNangdong(HandlerContext& c, Message& msg);
void meResetPoint(HandlerContext& c, Message& msg);
void textTime(HandlerContext& c, Message& msg);
void meStats(HandlerContext& c, Message& msg);
void meOptionalValues(HandlerContext& c, Message& msg);
void meShortByte(HandlerContext& c, Message& msg);
void meValuesByIndex(HandlerContext& c, Message& msg);

// bag, body, box, shop, pets (InventoryHandlers.cpp)
void bag(HandlerContext& c, Message& msg);
void body(HandlerContext& c, Message& msg);
void box(HandlerContext& c, Message& msg);
void shop(HandlerContext& c, Message& msg);
void pet(HandlerContext& c, Message& msg);
void pet2(HandlerContext& c, Message& msg);
void petBase(HandlerContext& c, Message& msg);

// menus, dialogs, information, tasks (MenuHandlers.cpp)
void serverMenu(HandlerContext& c, Message& msg);
void oneEntryMenu(HandlerContext& c, Message& msg);
void menuNoClose(HandlerContext& c, Message& msg);
void npcDialog(HandlerContext& c, Message& msg);
void npcChat(HandlerContext& c, Message& msg);
void npcLongMessage(HandlerContext& c, Message& msg);
void inputDialog(HandlerContext& c, Message& msg);
void yesNoDialog(HandlerContext& c, Message& msg);
// Named apart from the helper closeDialog in HandlerSupport.h, which takes just the context and
// closes the dialog in both the interface state and the client.
void closeDialogNow(HandlerContext& c, Message& msg);
void trade(HandlerContext& c, Message& msg);
void tradeAccepted(HandlerContext& c, Message& msg);
// This is a handler for a message. The infoLine that addInfo calls is a member of the client port
// and takes a text, so the two are unrelated despite the name.
void infoLine(HandlerContext& c, Message& msg);
void messageLog(HandlerContext& c, Message& msg);
void taskInfo(HandlerContext& c, Message& msg);
void taskNext(HandlerContext& c, Message& msg);
void taskProgress(HandlerContext& c, Message& msg);
void resetGameScreen(HandlerContext& c, Message& msg);
void openCreateChar(HandlerContext& c, Message& msg);
void openZoneList(HandlerContext& c, Message& msg);
void playerInfo(HandlerContext& c, Message& msg);
void mapTransportList(HandlerContext& c, Message& msg);
void intrinsics(HandlerContext& c, Message& msg);

// clan, friends, consignment ... (docs/payloads.md) (ServerDefinedHandlers.cpp)
void clanInfo(HandlerContext& c, Message& msg);
void clanMemberChange(HandlerContext& c, Message& msg);
void clanMessages(HandlerContext& c, Message& msg);
void clanMembers(HandlerContext& c, Message& msg);
void clanSearch(HandlerContext& c, Message& msg);
void clanAction(HandlerContext& c, Message& msg);
void clanInvite(HandlerContext& c, Message& msg);
void clanImages(HandlerContext& c, Message& msg);
void clanImageParts(HandlerContext& c, Message& msg);
void friends(HandlerContext& c, Message& msg);
void enemies(HandlerContext& c, Message& msg);
void consignment(HandlerContext& c, Message& msg);
void combination(HandlerContext& c, Message& msg);
void achievements(HandlerContext& c, Message& msg);
void ranking(HandlerContext& c, Message& msg);
void magicTree(HandlerContext& c, Message& msg);
void radar(HandlerContext& c, Message& msg);

// map extras, panel lists, small sub-commands (MiscHandlers.cpp)
void mobEffect(HandlerContext& c, Message& msg);
void clearRecords(HandlerContext& c, Message& msg);
void antiBot(HandlerContext& c, Message& msg);
void wishSpirit(HandlerContext& c, Message& msg);
void shortBytePairs(HandlerContext& c, Message& msg);
void listUpdate(HandlerContext& c, Message& msg);
void pvp(HandlerContext& c, Message& msg);
void skillNoFocus(HandlerContext& c, Message& msg);
void itemRequest(HandlerContext& c, Message& msg);
void levelCaptions(HandlerContext& c, Message& msg);
void npcAuras(HandlerContext& c, Message& msg);
void saleRequest(HandlerContext& c, Message& msg);
void instanceInfo(HandlerContext& c, Message& msg);
// Short names such as options, body, box and friends are functions throughout this namespace. A
// parameter or local of the same name hides the function in its scope, as the options parameter of
// addOptions does, so such a handler cannot be called by its plain name there.
void options(HandlerContext& c, Message& msg);
void resetButtons(HandlerContext& c, Message& msg);
void gameInfo(HandlerContext& c, Message& msg);
void oneByte(HandlerContext& c, Message& msg);
void otherPlayerItem(HandlerContext& c, Message& msg);
void taskOrders(HandlerContext& c, Message& msg);
void traceOnly(HandlerContext& c, Message& msg);
void openTopUp(HandlerContext& c, Message& msg);
void clearTask(HandlerContext& c, Message& msg);
void numberInput(HandlerContext& c, Message& msg);
void ownByteWithInfo(HandlerContext& c, Message& msg);
void infoAndResetButtons(HandlerContext& c, Message& msg);
void boxSort(HandlerContext& c, Message& msg);
void updateSkill(HandlerContext& c, Message& msg);
void playerMenu(HandlerContext& c, Message& msg);

// voice control (VoiceHandlers.cpp)
void serverVoice(HandlerContext& c, Message& msg);

}  // namespace kvo::handlers
