#pragma once
// Every text the interface shows, one table per variant. All fields stay empty until T1::load
// fills them, which happens once a server has been chosen.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvo {

class mResources {
 public:
  using Texts = std::vector<std::string>;
  using TextTable = std::vector<Texts>;

  // What the variant gives the table: the few texts that are not fixed, and who hears that
  // it was (re)filled. Every member may stay empty.
  struct Host {
    std::function<std::string()> linkWeb;  // the operator's web site
    std::function<int()> clientType;       // 7 selects the second set of race names
    std::function<void()> loaded;
  };

  mResources() = default;  // a table on its own, filled through T1::load
  explicit mResources(Host host) : host_(std::move(host)) {}

  // Records the server's language and (re)fills the table, then tells the host.
  void loadLanguague(int newLanguage);

  int8_t language = 0;

  // Common buttons and notices.
  std::string OK, CANCEL, YES, NO, DELETE, PLEASEWAIT, SELECT, CLOSE, BACK, MENU, EXIT, ACCEPT,
      huy, LOADING, CONNECTING, SAVE, CONTINUE, RETRY, AGREE, NEXT, PREVIOUS, CHAT, FIND;
  // Servers and connection.
  std::string zone, server, selectServer, confirmChangeServer, chooseDefaultsv,
      maychutathoacmatsong, pls_restart_game_error, plsRestartGame, deletaDataNote,
      connectFail, serverBusy, checkingConnection, downloadingData, downloadDone,
      chooseProtocol, protocolTcp, protocolWss;
  // Accounts, login and registration.
  std::string LOGIN, REGISTER, phone, password, rePassword, forgetPass, goToWebForPassword,
      emailInvalid, plsCheckAcc, accountEmpty, passwordEmpty, passwordNotMatch,
      loginInProgress, playNow, changeAccount, rememberPass, guestLogin;
  // Characters.
  std::string chooseChar, createChar, charName, charNameInvalid, deleteChar, confirmDeleteChar,
      playCharacter, level, power, potential, hp, mp, damage, defense, critical;
  Texts MENUGENDER;
  // Game screen and panels.
  std::string faster, fasterQuestion, chat_player, do_accept, do_accept_qwerty, quayso,
      inventory, equipment, skill, task, clan, friendList, enemyList, shop, box, setting,
      sound, music, effect, lowGraphic, autoPlay, revive, gold, gem, ruby, pickItem,
      useItem, dropItem, sellItem, buyItem, notEnoughGold, notEnoughGem, bagFull, waitMap,
      changeZone, map, party, inviteParty, leaveParty, trade, duel, accept_invite,
      decline_invite, newMessage, worldChat, privateChat, clanChat, sendMessage, noMessage;
  Texts MENUSETTING;
  TextTable tabInventory;
  // Fighting: the failed skill checks, the slot menu's captions, the way back from death.
  std::string SKILL_FAIL, NOT_ENOUGH_MP, into_place, returnHome, reviveHere, youDied;
  Texts key_skill_qwerty, key_skill;
  // Two-line captions.
  Texts btnChangeServer, btnDeleteData;

 private:
  Host host_;
};

}  // namespace kvo
