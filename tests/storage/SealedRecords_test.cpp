// Password records on disk: sealed, never in the clear, and unreadable under another key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "storage/FileKeyStore.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "storage/SealedRecord.h"
#include "storage/support/StoreFixture.h"

namespace kvo {
namespace {

// Opened in binary so that each byte comes back as stored. A file that can't be opened gives an
// empty array, just as an empty file does.
ByteArray fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return ByteArray(std::istreambuf_iterator<char>(in), {});
}

// Searches the raw bytes of each regular file, subdirectories included. The string is built from
// an iterator range, so zero bytes in a record don't end the search early.
bool anyFileContains(const std::filesystem::path& dir, std::string_view needle) {
  for (const auto& file : testing::filesIn(dir)) {
    const ByteArray bytes = fileBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

class SealedRecordsTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    // Must run first: it creates kho, which the Rms below is built on.
    StoreFixture::SetUp();
    rms = std::make_unique<Rms>("Tab1", kho);
  }
  std::unique_ptr<Rms> rms;
};

constexpr std::string_view kSecret = "bimat-Qx7!zz";

TEST_F(SealedRecordsTest, PasswordsNeverReachTheDataDir) {
  for (const std::string name : {"pass", "passAo3", "accManager"}) {
    ASSERT_TRUE(rms->saveRMSString(name, kSecret)) << name;
    EXPECT_EQ(rms->loadRMSString(name), kSecret) << name;
    EXPECT_TRUE(SealedRecord::isSealed(fileBytes(kho->DuongDan(rms->khoa(name))))) << name;
  }
  rms->saveRMSString(RecordNames::acc, "nguoichoi");
  // The search for the plain account name below has to succeed, which shows that the helper really
  // reads the records; otherwise this check could pass by finding nothing.
  EXPECT_FALSE(anyFileContains(dataDir, kSecret));
  EXPECT_TRUE(anyFileContains(dataDir, "nguoichoi"));  // ordinary records stay plain
  for (const auto& line : logs->lines()) EXPECT_EQ(line.find(kSecret), std::string::npos);
}

TEST_F(SealedRecordsTest, PlainLegacyRecordReadsAndIsSealedOnNextSave) {
  // What an older store left: the text form in the clear.
  ASSERT_TRUE(kho->Ghi("passTab1", ByteArray{0, 3, 'a', 'b', 'c'}));
  // The bytes 0, 3 are the text's length, high byte first, and the three letters follow.
  EXPECT_EQ(rms->loadRMSString(RecordNames::pass), "abc");
  // Saves the value just read, so only the form on disk changes.
  ASSERT_TRUE(rms->saveRMSString(RecordNames::pass, "abc"));
  EXPECT_TRUE(SealedRecord::isSealed(fileBytes(kho->DuongDan("passTab1"))));
  EXPECT_EQ(rms->loadRMSString(RecordNames::pass), "abc");
}

TEST_F(SealedRecordsTest, MigratedPasswordIsSealedAtOnce) {
  // Hex for the same text form: 0003 is the length, 61 62 63 is "abc". No save follows, so the
  // load itself has to write the sealed file.
  prefs->values["passTab1"] = "0003616263";
  EXPECT_EQ(rms->loadRMSString(RecordNames::pass), "abc");
  EXPECT_TRUE(SealedRecord::isSealed(fileBytes(kho->DuongDan("passTab1"))));
  EXPECT_FALSE(anyFileContains(dataDir, "abc"));
}

TEST_F(SealedRecordsTest, UnopenableRecordReadsAsAbsentLoggedOnce) {
  ASSERT_TRUE(rms->saveRMSString(RecordNames::pass, kSecret));
  const auto file = kho->DuongDan("passTab1");
  const ByteArray good = fileBytes(file);

  // Same directory and preferences but a key filled with 0x11 instead of the fixture's 0x5A, so
  // only the key can make the read fail.
  auto otherKeys = std::make_shared<testing::FixedKeyStore>(0x11);
  Rms otherDevice("Tab1", std::make_shared<KhoDuLieu>(dataDir, prefs, otherKeys));
  EXPECT_FALSE(otherDevice.loadRMSString(RecordNames::pass));
  EXPECT_FALSE(otherDevice.loadRMSString(RecordNames::pass));
  // Two failed loads, one log line.
  EXPECT_EQ(logs->count("KhoDuLieu.Doc file loi cho passTab1: "), 1);

  // Damage in each part: version, nonce, body, tag; and a cut-off record.
  for (size_t at : {size_t{3}, size_t{10}, SealedRecord::HEADER_BYTES, good.size() - 1}) {
    // Starts from the intact bytes each time, so one flipped bit is the only damage under test.
    ByteArray damaged = good;
    damaged[at] = static_cast<int8_t>(damaged[at] ^ 0x01);
    ASSERT_TRUE(kho->Ghi("passTab1", damaged));
    EXPECT_FALSE(rms->loadRMSString(RecordNames::pass)) << at;
  }
  // Keeps just the first 20 bytes.
  ASSERT_TRUE(kho->Ghi("passTab1", ByteArray(good.begin(), good.begin() + 20)));
  EXPECT_FALSE(rms->loadRMS(RecordNames::pass));
  // A sealed file under another record's name does not open either.
  ASSERT_TRUE(kho->Ghi("passAo1Tab1", good));
  // The bytes are intact and the key is right; the name alone makes this fail.
  EXPECT_FALSE(rms->loadRMSString("passAo1"));
  for (const auto& line : logs->lines()) EXPECT_EQ(line.find(kSecret), std::string::npos);
}

TEST_F(SealedRecordsTest, NoKeyMeansNoWrite) {
  struct NoKeys : SecureKeyStore {
    std::optional<DeviceKey> deviceKey() override { return std::nullopt; }
  };
  Rms noKeys("Tab1", std::make_shared<KhoDuLieu>(dataDir, prefs, std::make_shared<NoKeys>()));
  EXPECT_FALSE(noKeys.saveRMSString(RecordNames::pass, kSecret));
  // Asked through the fixture's kho, which shares the directory: a failed save must leave no file,
  // not even an unsealed one.
  EXPECT_FALSE(std::filesystem::exists(kho->DuongDan("passTab1")));
  EXPECT_EQ(logs->count("KhoDuLieu.Ghi loi cho passTab1: "), 1);
}

TEST(FileKeyStoreTest, CreatesAPrivateKeyOnceAndKeepsIt) {
  // The "kovara" level doesn't exist yet, so the key store has to create it.
  const auto dir = testing::makeTempDir("keys") / "kovara";
  testing::LogCapture logs;
  FileKeyStore first(dir);
  const auto key = first.deviceKey();
  ASSERT_TRUE(key);
  struct stat info {};
  ASSERT_EQ(::stat((dir / FileKeyStore::FILE_NAME).c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  EXPECT_EQ(FileKeyStore(dir).deviceKey(), key);  // a later run reads the same key
  EXPECT_EQ(testing::filesIn(dir).size(), 1u);

  // The temporary stream closes at the end of this statement, so the five bytes are on disk before
  // the next line reads them.
  std::ofstream(dir / FileKeyStore::FILE_NAME, std::ios::trunc) << "short";
  EXPECT_FALSE(FileKeyStore(dir).deviceKey());  // a damaged key is reported, not replaced
  EXPECT_EQ(logs.count("is not a 32-byte key"), 1);
  std::filesystem::remove_all(dir.parent_path());
}

TEST(FileKeyStoreTest, DefaultDirFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv. From here on saved only tells an
  // unset variable from an empty one.
  const std::string old = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(FileKeyStore::defaultDir(), std::filesystem::path("/tmp/cfg/kovara"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
  // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME.
  EXPECT_EQ(FileKeyStore::defaultDir(), std::filesystem::path(std::getenv("HOME")) / ".config/kovara");
  if (saved) ::setenv("XDG_CONFIG_HOME", old.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kvo
