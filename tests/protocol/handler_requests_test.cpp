// What a handler owes the server or the records goes out at once, typed: the server-stored
// client data (-110) and the clearing of the records (-92). The requests other handlers owe
// are checked with their handlers (own character, attacks, trade); the login steps with the
// login screen (tests/shell/login_test.cpp).
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "storage/RecordNames.h"
#include "wire/Commands.h"
#include "wire/myWriter.h"

namespace kvo::test::dispatch {
namespace {

// -110 to the server: action 0, id (int), length (short), the bytes.
ByteArray serverDataAnswer(int id, const ByteArray& data) {
  myWriter w;
  w.writeByte(0);
  w.writeInt(id);
  w.writeShort(static_cast<int16_t>(data.size()));
  w.write(data);
  return w.getData().value_or(ByteArray{});
}

TEST(HandlerRequests, ServerDataIsSentBackOrStored) {
  Harness v;
  v.records().saveRMS("ghiChu", ByteArray{7, 8, 9});
  v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(0).t("ghiChu"));
  EXPECT_EQ(v.sent.last(cmd::toServer::SERVER_DATA), serverDataAnswer(1, {7, 8, 9}));

  v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(0).t("khongCo"));
  EXPECT_EQ(v.sent.last(cmd::toServer::SERVER_DATA), serverDataAnswer(0, {})) << "an absent record";

  v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(1).t("moi").i(2).b(5).b(6));
  EXPECT_EQ(v.records().loadRMS("moi"), (ByteArray{5, 6}));
  EXPECT_EQ(v.sent.count(cmd::toServer::SERVER_DATA), 2) << "storing answers nothing";
}

TEST(HandlerRequests, ServerDataNeitherReadsNorReplacesPasswords) {
  Harness v;
  DispatchLog log;
  v.records().saveRMSString(RecordNames::pass, "bimat");
  v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(0).t("pass"));
  EXPECT_EQ(v.sent.last(cmd::toServer::SERVER_DATA), serverDataAnswer(0, {}));
  v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(1).t("pass").i(1).b(1));
  EXPECT_EQ(v.records().loadRMSString(RecordNames::pass), "bimat");
  // A length beyond what came, or negative, is refused whole.
  for (int length : {3, -1}) v.dispatch(cmd::toClient::SERVER_DATA, v.payload().b(1).t("x").i(length).b(1));
  EXPECT_FALSE(v.records().loadRMS("x"));
  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=-110"));
}

TEST(HandlerRequests, ClearingTheRecordsKeepsTheClientTypeAndTheZoom) {
  Harness v;
  Rms& rms = v.records();
  rms.saveRMSInt(RecordNames::clienttype, 4);
  rms.saveRMSInt(RecordNames::lastZoomlevel, 2);
  rms.saveRMSString(RecordNames::acc, "an");
  v.dispatch(cmd::toClient::CLEAR_RECORDS, v.payload());
  EXPECT_FALSE(rms.loadRMSString(RecordNames::acc));
  EXPECT_EQ(rms.loadRMSInt(RecordNames::clienttype), 4);
  EXPECT_EQ(rms.loadRMSInt(RecordNames::lastZoomlevel), 2);
  EXPECT_EQ(v.ui().okDialog, "Đã xóa dữ liệu");
}

}  // namespace
}  // namespace kvo::test::dispatch
