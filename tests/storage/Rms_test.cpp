/*
 * Checks the typed records that each variant keeps on top of the shared store: single-byte
 * integers, text with a length in front, and raw bytes. Two Rms objects with different suffixes
 * work on one store, so the tests can tell what is separate, the records, from what is shared, the
 * wipe and the change flag. Text is also compared with what the message streams write and read,
 * because both must use the same bytes.
 */
#include "storage/Rms.h"

#include <gtest/gtest.h>

#include "storage/RecordNames.h"
#include "storage/support/StoreFixture.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo {
namespace {

class RmsTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The suffix is all that separates the two; the directory and the preferences are common to
    // both.
    rms1 = std::make_unique<Rms>("Tab1", kho);
    rms2 = std::make_unique<Rms>("Tab2", kho);
  }
  std::unique_ptr<Rms> rms1, rms2;
};

TEST_F(RmsTest, VariantsKeepTheirOwnRecords) {
  // The suffix is appended to the record's name to form the key in the store.
  EXPECT_EQ(rms1->khoa(RecordNames::acc), "accTab1");
  EXPECT_EQ(rms2->khoa(RecordNames::acc), "accTab2");
  rms1->saveRMSInt(RecordNames::svselect, 3);
  rms2->saveRMSInt(RecordNames::svselect, 5);
  EXPECT_EQ(rms1->loadRMSInt(RecordNames::svselect), 3);
  EXPECT_EQ(rms2->loadRMSInt(RecordNames::svselect), 5);
  EXPECT_TRUE(std::filesystem::exists(kho->DuongDan("svselectTab1")));
}

TEST_F(RmsTest, IntegerRecordsAreOneSignedByte) {
  const struct {
    int stored;
    // Only the low byte is kept and read back as signed: 200 becomes 200 - 256 = -56, and 256
    // becomes 0.
    int readBack;
  } cases[] = {{0, 0}, {1, 1}, {127, 127}, {-1, -1}, {200, -56}, {-128, -128}, {256, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(rms1->saveRMSInt("n", c.stored));
    EXPECT_EQ(rms1->loadRMSInt("n"), c.readBack) << c.stored;
    EXPECT_EQ(rms1->loadRMS("n")->size(), 1u);
  }
  // A stored -1 reads the same as an absent record, so callers cannot tell the two apart by this
  // value.
  EXPECT_EQ(rms1->loadRMSInt("absent"), -1);
  EXPECT_EQ(rms1->loadRMSVersion("absent"), -1);
  // An empty record holds no number: it reads as absent instead of past its end.
  rms1->saveRMS("empty", ByteArray{});
  EXPECT_EQ(rms1->loadRMSInt("empty"), -1);
}

TEST_F(RmsTest, TextRecordsUseTheStreamEncoding) {
  ASSERT_TRUE(rms1->saveRMSString(RecordNames::KVlink2, "Vũ trụ 1:127.0.0.1:14445:0,0,0"));
  EXPECT_EQ(rms1->loadRMSString(RecordNames::KVlink2), "Vũ trụ 1:127.0.0.1:14445:0,0,0");
  ASSERT_TRUE(rms1->saveRMSString("t", "ab"));
  // The length comes first in two bytes, high byte first, followed by the text.
  EXPECT_EQ(rms1->loadRMS("t"), (ByteArray{0, 2, 'a', 'b'}));
  ASSERT_TRUE(rms1->saveRMSString("t", ""));
  // Empty text is a value of its own and must not read as absent.
  EXPECT_EQ(rms1->loadRMSString("t"), "");
  EXPECT_FALSE(rms1->loadRMSString("absent"));
}

// The record store writes its text records itself; they must stay byte for byte what the
// message streams write and read, records written before included.
TEST_F(RmsTest, TextRecordsMatchTheStreamsByteForByte) {
  // Besides plain text this covers bytes that are not valid UTF-8 and a text longer than a
  // two-byte length can express. The test asks only that both sides agree.
  const std::string cases[] = {"", "ab", "Vũ trụ 1", std::string("a\xFF\xC3", 3), std::string(70000, 'x')};
  for (const std::string& text : cases) {
    myWriter w;
    w.writeUTF(text);
    ASSERT_TRUE(rms1->saveRMSString("t", text));
    EXPECT_EQ(rms1->loadRMS("t"), w.getData().value_or(ByteArray{})) << text.size();
    myReader r(*rms1->loadRMS("t"));
    EXPECT_EQ(rms1->loadRMSString("t"), r.readUTF()) << text.size();
  }
}

TEST_F(RmsTest, DamagedTextRecordReadsAsAbsent) {
  // The length says 9 but a single byte follows.
  rms1->saveRMS("t", ByteArray{0, 9, 'a'});   // count beyond the bytes
  EXPECT_FALSE(rms1->loadRMSString("t"));
  // Two bytes of -1 are 0xFFFF, which is -1 when the length is read as a signed short.
  rms1->saveRMS("t", ByteArray{-1, -1, 'a'});  // negative count
  EXPECT_FALSE(rms1->loadRMSString("t"));
  EXPECT_EQ(logs->count("loadRMSString t: "), 2);
}

TEST_F(RmsTest, BytesRoundTripAndDelete) {
  const ByteArray data{-128, -1, 0, 1, 127};
  ASSERT_TRUE(rms1->saveRMS(RecordNames::KV_image, data));
  EXPECT_EQ(rms1->loadRMS(RecordNames::KV_image), data);
  // Negative bytes gain 256, so -128 becomes 128 and -1 becomes 255.
  EXPECT_EQ(Rms::convertSbyteToByte(data), (std::vector<uint8_t>{128, 255, 0, 1, 127}));
  EXPECT_FALSE(Rms::convertSbyteToByte(std::nullopt));
  EXPECT_TRUE(rms1->deleteRecord(RecordNames::KV_image));
  EXPECT_FALSE(rms1->loadRMS(RecordNames::KV_image));
}

TEST_F(RmsTest, ClearAllEmptiesBothVariants) {
  rms1->saveRMSInt(RecordNames::svselect, 3);
  rms2->saveRMSString(RecordNames::acc, "nguoichoi");
  rms2->saveRMSString(RecordNames::pass, "matkhau");
  // Without the wipe this would migrate on the read below and give 1, so the -1 there shows that
  // preferences are cleared too.
  prefs->values["lowGraphicTab1"] = "01";
  // Called on one variant only, yet the other's account and password must go as well.
  EXPECT_TRUE(rms1->clearAll());
  EXPECT_EQ(rms1->loadRMSInt(RecordNames::svselect), -1);
  EXPECT_FALSE(rms2->loadRMSString(RecordNames::acc));
  EXPECT_FALSE(rms2->loadRMSString(RecordNames::pass));
  EXPECT_EQ(rms1->loadRMSInt(RecordNames::lowGraphic), -1);
  EXPECT_TRUE(std::filesystem::is_directory(kho->ThuMuc()));
  EXPECT_TRUE(std::filesystem::is_empty(kho->ThuMuc()));
}

TEST_F(RmsTest, UpdateClearsTheChangeFlag) {
  rms1->saveRMSInt("x", 1);
  // The write came from the other variant; the flag belongs to the store, so either one can clear
  // it.
  rms2->update();  // one store for both variants
  EXPECT_FALSE(kho->canDongBo);
}

TEST(RecordNamesTest, PasswordRecords) {
  for (const char* name : {"pass", "passAo0", "passAo12", "accManager"})
    EXPECT_TRUE(RecordNames::isPasswordRecord(name)) << name;
  // "passAo" counts only with digits after it, the case must match, and a longer word such as
  // "password" is not a match.
  for (const char* name : {"acc", "passAo", "passAox", "userAo0", "password", "Pass"})
    EXPECT_FALSE(RecordNames::isPasswordRecord(name)) << name;
}

}  // namespace
}  // namespace kvo
