/*
 * Writes the Vietnamese interface texts into an mResources table by plain assignment, so loading
 * again replaces the earlier values. mResources::loadLanguague collects the sources and passes
 * them in; they supply the web address, the automation caption and the choice of race names. The
 * table's language number is not consulted here. Some list entries are copied from texts set
 * earlier in the same call, so the order of assignments matters.
 */
#include "text/T1.h"

namespace kvo {

void T1::load(mResources& r, const Sources& s) {
  r.OK = "OK";
  r.CANCEL = "Hủy";
  r.YES = "Có";
  r.NO = "Không";
  r.DELETE = "Xóa";
  r.PLEASEWAIT = "Xin chờ";
  r.SELECT = "Chọn";
  r.CLOSE = "Đóng";
  r.BACK = "Trở lại";
  r.MENU = "Menu";
  r.EXIT = "Thoát";
  r.ACCEPT = "Đồng ý";
  r.huy = "Hủy";
  r.LOADING = "Đang tải";
  r.CONNECTING = "Đang kết nối";
  r.SAVE = "Lưu";
  r.CONTINUE = "Tiếp tục";
  r.RETRY = "Thử lại";
  r.AGREE = "Đồng ý";
  r.NEXT = "Tiếp";
  r.PREVIOUS = "Trước";
  r.CHAT = "Trò chuyện";
  r.FIND = "Tìm";

  r.zone = "Khu vực";
  r.server = "Máy chủ";
  r.selectServer = "Chọn máy chủ";
  r.confirmChangeServer = "Bạn có muốn đổi máy chủ khác không?";
  r.chooseDefaultsv = "Chọn máy chủ mặc định";
  r.maychutathoacmatsong = "Máy chủ tắt hoặc mất sóng";
  r.pls_restart_game_error = "Có lỗi xảy ra, xin vui lòng khởi động lại game.";
  r.plsRestartGame = "Xin khởi động lại game để cập nhật dữ liệu";
  r.deletaDataNote =
      "Bạn cần xóa trong trường hợp có lỗi tải dữ liệu. Khi xóa xong, bạn phải tải lại toàn "
      "bộ để có thể chơi.";
  r.connectFail = "Không thể kết nối tới máy chủ";
  r.serverBusy = "Máy chủ đang bận, xin thử lại sau";
  r.checkingConnection = "Đang kiểm tra kết nối";
  r.downloadingData = "Đang tải dữ liệu";
  r.downloadDone = "Tải dữ liệu xong";
  r.chooseProtocol = "Chọn cách kết nối";
  r.protocolTcp = "TCP";
  r.protocolWss = "WebSocket";

  r.LOGIN = "Đăng nhập";
  r.REGISTER = "Đăng ký";
  r.phone = "Tài khoản";
  r.password = "Mật khẩu";
  r.rePassword = "Nhập lại mật khẩu";
  r.forgetPass = "Quên mật khẩu";
  // The address is joined in at load time, so a later change of it shows only after another load.
  // With no address the text ends in "()".
  r.goToWebForPassword = "Xin vào trang web để lấy lại mật khẩu (" + s.linkWeb + ")";
  r.emailInvalid = "Địa chỉ mail không hợp lệ. Xin nhập theo mẫu ten@gmail.com hoặc ten@yahoo.com";
  r.plsCheckAcc = "Kiểm tra chính xác để lấy lại được tài khoản nếu sau này quên mật khẩu\n";
  r.accountEmpty = "Xin nhập tài khoản";
  r.passwordEmpty = "Xin nhập mật khẩu";
  r.passwordNotMatch = "Mật khẩu nhập lại không khớp";
  r.loginInProgress = "Đang đăng nhập";
  r.playNow = "Chơi ngay";
  r.changeAccount = "Đổi tài khoản";
  r.rememberPass = "Nhớ mật khẩu";
  r.guestLogin = "Chơi thử";

  r.chooseChar = "Chọn nhân vật";
  r.createChar = "Tạo nhân vật";
  r.charName = "Tên nhân vật";
  r.charNameInvalid = "Tên nhân vật không hợp lệ";
  r.deleteChar = "Xóa nhân vật";
  r.confirmDeleteChar = "Bạn có chắc muốn xóa nhân vật này không?";
  r.playCharacter = "Vào game";
  r.level = "Cấp";
  r.power = "Sức mạnh";
  r.potential = "Tiềm năng";
  r.hp = "HP";
  // Players see mp under the name KI; NOT_ENOUGH_MP below uses the same word, so the two should
  // change together.
  r.mp = "KI";
  r.damage = "Sức đánh";
  r.defense = "Giáp";
  r.critical = "Chí mạng";
  // Both sets have three names, so an index from 0 to 2 fits either. The default client type, 4,
  // gets the second list written here.
  r.MENUGENDER = s.clientType == 7 ? mResources::Texts{"Thiên", "Địa", "Nhân"}
                                   : mResources::Texts{"Người Mây", "Người Gió", "Người Đá"};

  r.faster = "Tăng tốc";
  r.fasterQuestion = "Bạn có đến tương lai ngay bây giờ với giá 1 ngọc không ?";
  r.chat_player = "Chat player";
  // This prompt and the next end in an open parenthesis, so they read as complete only once more
  // text and the closing one are appended.
  r.do_accept = "Nhấn # để đồng ý (";
  r.do_accept_qwerty = "Nhấn Y để đồng ý (";
  // Must be set before MENUSETTING is built, which copies it.
  r.quayso = s.strModFunc;
  r.inventory = "Hành trang";
  r.equipment = "Trang bị";
  r.skill = "Kỹ năng";
  r.task = "Nhiệm vụ";
  r.clan = "Bang hội";
  r.friendList = "Bạn bè";
  r.enemyList = "Kẻ thù";
  r.shop = "Cửa hàng";
  r.box = "Rương đồ";
  r.setting = "Cài đặt";
  r.sound = "Âm thanh";
  r.music = "Nhạc nền";
  r.effect = "Hiệu ứng";
  r.lowGraphic = "Đồ họa thấp";
  r.autoPlay = "Tự động đánh";
  r.revive = "Hồi sinh";
  r.SKILL_FAIL = "Chiêu đánh hiện tại của bạn chưa nâng cấp độ";
  r.NOT_ENOUGH_MP = "Không đủ KI để sử dụng";
  // Means "into slot number" and stops after a space, leaving the number to be appended.
  r.into_place = "Vào ô\nthứ ";
  // The captions are appended one by one, so without the clear a second load would leave twenty
  // entries.
  r.key_skill_qwerty.clear();
  // The remainder makes the tenth caption name key 0: i = 1 to 9 give keys 1 to 9, and i = 10
  // gives 0.
  for (int i = 1; i <= 10; ++i) r.key_skill_qwerty.push_back("Vào\nphím " + std::to_string(i % 10));
  // Ten entries, the same length as key_skill_qwerty, with the last five blank.
  r.key_skill = {"Vào\nphím 7", "Vào\nphím 8", "Vào\nphím 9", "Vào\nphím 10", "Vào\nphím 11", "", "", "", "", ""};
  r.returnHome = "Về nhà";
  r.reviveHere = "Hồi sinh";
  r.youDied = "Bạn đã bị hạ gục";
  r.gold = "Vàng";
  r.gem = "Ngọc";
  r.ruby = "Hồng ngọc";
  r.pickItem = "Nhặt";
  r.useItem = "Sử dụng";
  r.dropItem = "Vứt bỏ";
  r.sellItem = "Bán";
  r.buyItem = "Mua";
  r.notEnoughGold = "Không đủ vàng";
  r.notEnoughGem = "Không đủ ngọc";
  r.bagFull = "Hành trang đã đầy";
  r.waitMap = "Đang chuyển bản đồ";
  r.changeZone = "Đổi khu vực";
  r.map = "Bản đồ";
  r.party = "Nhóm";
  r.inviteParty = "Mời vào nhóm";
  r.leaveParty = "Rời nhóm";
  r.trade = "Giao dịch";
  r.duel = "Thách đấu";
  r.accept_invite = "Đồng ý";
  r.decline_invite = "Từ chối";
  r.newMessage = "Tin nhắn mới";
  r.worldChat = "Kênh thế giới";
  r.privateChat = "Chat riêng";
  r.clanChat = "Chat bang";
  r.sendMessage = "Gửi";
  r.noMessage = "Không có tin nhắn";
  // These are copies, not references: changing r.sound or r.quayso afterwards leaves the menu as
  // it was until the next load.
  r.MENUSETTING = {r.sound, r.quayso, r.music, r.lowGraphic};
  // The same words as inventory, equipment and skill above, each split into two lines; a change to
  // one wording needs the other changed too.
  r.tabInventory = {{"Hành", "trang"}, {"Trang", "bị"}, {"Kỹ", "năng"}};

  r.btnChangeServer = {"Đổi", "máy chủ"};
  r.btnDeleteData = {"Xóa", "dữ liệu"};
}

}  // namespace kvo
