/*
 * Checks the limits on what servers may store: the names allowed, the number and total size of
 * records per server, and the number of servers kept. Records go in through the quota and are
 * looked up through Rms, so a test sees whether an evicted or refused record is really absent. The
 * quota keeps its bookkeeping in a record of its own, and that is why the tests can build a second
 * quota on the same Rms to imitate a restart, or shorten that record to imitate damage.
 */
#include "storage/ResourceQuota.h"

#include <gtest/gtest.h>

#include "storage/Rms.h"
#include "storage/support/StoreFixture.h"

namespace kvo {
namespace {

// Only the size matters to the quota, so the content is the same byte throughout.
ByteArray bytesOf(size_t n) { return ByteArray(n, 7); }

class ResourceQuotaTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    rms = std::make_unique<Rms>("Tab1", kho);
  }
  // Small enough that a few short records reach each limit.
  ResourceQuota::Limits small() const { return {.maxRecords = 3, .maxBytes = 1000, .maxServers = 2}; }
  std::unique_ptr<Rms> rms;
};

TEST_F(ResourceQuotaTest, NamesOutsideTheSafeAlphabetOrLengthAreRefused) {
  const struct {
    std::string name;
    // The last name has a zero byte in the middle; the explicit length 3 keeps it from ending
    // there.
    bool safe;
  } cases[] = {{"nen.png", true},          {"A-z_0.9", true},      {std::string(64, 'a'), true},
               {std::string(65, 'a'), false}, {"", false},          {".", false},
               {"..", false},               {".an", false},        {"a/b", false},
               {"a\\b", false},             {"có dấu", false},     {"a b", false},
               {std::string("a\0b", 3), false}};
  ResourceQuota quota(*rms, small());
  for (const auto& c : cases) {
    EXPECT_EQ(ResourceQuota::tenAnToan(c.name), c.safe) << c.name;
    // A refusal must show in the result and also leave no record behind, which the next line
    // checks.
    EXPECT_EQ(quota.store("s:1", "music_", c.name, bytesOf(1)), c.safe) << c.name;
    EXPECT_EQ(rms->loadRMS("music_" + c.name).has_value(), c.safe) << c.name;
  }
  EXPECT_GE(logs->count("ResourceQuota: name refused"), 1);
}

TEST_F(ResourceQuotaTest, AtTheQuotaTheOldestRecordsMakeRoom) {
  ResourceQuota quota(*rms, small());
  // The fourth record exceeds the limit of three, so "a", the oldest, is removed.
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(quota.store("s:1", "x4", name, bytesOf(100)));
  EXPECT_EQ(quota.records("s:1"), 3u);
  EXPECT_FALSE(rms->loadRMS("x4a"));
  EXPECT_TRUE(rms->loadRMS("x4d"));

  // b, c and d hold 300 bytes, and 850 more would make 1150. Without b it is 1050, still too much;
  // without c it is 950, which fits.
  ASSERT_TRUE(quota.store("s:1", "x4", "big", bytesOf(850)));  // bytes: b and c go, d fits beside it
  EXPECT_EQ(quota.records("s:1"), 2u);
  EXPECT_EQ(quota.bytes("s:1"), 950u);
  EXPECT_FALSE(rms->loadRMS("x4c"));
  EXPECT_TRUE(rms->loadRMS("x4d"));
  // The same name again replaces: it is not counted twice.
  ASSERT_TRUE(quota.store("s:1", "x4", "big", bytesOf(1000)));
  // The new "big" takes the place of its old 850 bytes, but 1000 beside the 100 of d is too much,
  // so d goes. Exactly 1000 is still allowed.
  EXPECT_EQ(quota.records("s:1"), 1u);
  EXPECT_EQ(quota.bytes("s:1"), 1000u);
  // One byte over the whole quota can never fit, so it is refused without evicting anything and
  // the earlier "big" survives.
  EXPECT_FALSE(quota.store("s:1", "x4", "huge", bytesOf(1001)));
  EXPECT_TRUE(rms->loadRMS("x4big"));
}

TEST_F(ResourceQuotaTest, EachServerHasItsOwnQuotaAndFewServersAreKept) {
  ResourceQuota quota(*rms, small());
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(quota.store("s:1", "x4", name, bytesOf(10)));
  ASSERT_TRUE(quota.store("s:2", "x4", "e", bytesOf(10)));
  EXPECT_EQ(quota.records("s:1"), 3u);
  EXPECT_EQ(quota.records("s:2"), 1u);
  // A record another server stored moves to the one storing it now.
  ASSERT_TRUE(quota.store("s:2", "x4", "a", bytesOf(10)));
  // Both servers use the same record name, so there is one record and it counts for its latest
  // writer: b and c stay with the first, e and a belong to the second.
  EXPECT_EQ(quota.records("s:1"), 2u);
  EXPECT_EQ(quota.records("s:2"), 2u);
  // A third server pushes out the one that stored least recently.
  ASSERT_TRUE(quota.store("s:3", "x4", "f", bytesOf(10)));
  EXPECT_EQ(quota.records("s:1"), 0u);
  EXPECT_FALSE(rms->loadRMS("x4b"));
  // Record a had moved to the second server, so it outlives the removal of the first.
  EXPECT_TRUE(rms->loadRMS("x4a"));
  EXPECT_EQ(quota.records("s:3"), 1u);
}

TEST_F(ResourceQuotaTest, TheCountSurvivesARestartAndAWipeForgetsIt) {
  {
    ResourceQuota quota(*rms, small());
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(quota.store("s:1", "x4", name, bytesOf(10)));
  }
  ResourceQuota again(*rms, small());
  EXPECT_EQ(again.records("s:1"), 3u);
  ASSERT_TRUE(again.store("s:1", "x4", "d", bytesOf(10)));
  EXPECT_FALSE(rms->loadRMS("x4a")) << "the restarted quota still knew the oldest";

  ASSERT_TRUE(rms->clearAll());
  // This is the same object as before the wipe, so it has to notice by itself that its records are
  // gone.
  EXPECT_EQ(again.records("s:1"), 0u);
  ASSERT_TRUE(again.store("s:1", "x4", "e", bytesOf(10)));
  EXPECT_EQ(again.records("s:1"), 1u);
}

TEST_F(ResourceQuotaTest, ADamagedIndexKeepsWhatItCouldRead) {
  {
    ResourceQuota quota(*rms, small());
    for (const char* name : {"a", "b"}) ASSERT_TRUE(quota.store("s:1", "x4", name, bytesOf(10)));
  }
  ByteArray index = *rms->loadRMS(ResourceQuota::INDEX_RECORD);
  // Three bytes less cut into the last entry; the one before it is still whole and is kept.
  index.resize(index.size() - 3);
  rms->saveRMS(ResourceQuota::INDEX_RECORD, index);
  ResourceQuota again(*rms, small());
  EXPECT_EQ(again.records("s:1"), 1u);
  EXPECT_EQ(logs->count("ResourceQuota: index damaged"), 1);
  // Starts from the index already shortened, so at most one whole entry can be found at any cut.
  for (size_t cut = 0; cut < index.size(); ++cut) {  // any cut reads without a fault
    rms->saveRMS(ResourceQuota::INDEX_RECORD, ByteArray(index.begin(), index.begin() + static_cast<long>(cut)));
    ResourceQuota cutShort(*rms, small());
    EXPECT_LE(cutShort.records("s:1"), 1u);
  }
}

}  // namespace
}  // namespace kvo
