/*
 * Exercises a byte queue whose read position, write position and optional mark move over one
 * growing buffer. Ghi appends a range and Doc takes bytes out, while Mark and Rollback let a
 * reader go back to an earlier place. The tests fill the buffer almost to its capacity, because
 * the next write then has to move bytes to the front or enlarge the buffer. Bytes after the mark
 * must survive that, even those already read.
 */
#include "net/ByteQueue.h"

#include <gtest/gtest.h>

#include <numeric>

#include "net/NetError.h"

namespace kvo {
namespace {

// Values wrap at 256, so a byte tells its position modulo 256: position 60000 holds 96. Expected
// values are therefore cast the same way.
std::vector<uint8_t> counting(int n, int from = 0) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(from + i);
  return v;
}

// Queue of capacity 65536 with dau at 60000 and cuoi at 65000.
ByteQueue nearlyFull() {
  ByteQueue q;
  q.Ghi(counting(65000), 0, 65000);
  std::vector<uint8_t> sink(60000);
  EXPECT_TRUE(q.Doc(sink, 0, 60000));
  EXPECT_EQ(q.Dau(), 60000);
  EXPECT_EQ(q.Cuoi(), 65000);
  return q;
}

// Only 536 bytes are free at the end, but the 5000 pending and 10000 new bytes make 15000, which
// fits once the read part is dropped.
TEST(ByteQueue, CompactsPendingBytesWithoutGrowingWhenNoMark) {
  ByteQueue q = nearlyFull();
  q.Ghi(counting(10000, 100), 0, 10000);
  EXPECT_EQ(q.Dau(), 0);
  EXPECT_EQ(q.Cuoi(), 15000);
  EXPECT_EQ(q.Capacity(), 65536);
  std::vector<uint8_t> out(15000);
  ASSERT_TRUE(q.Doc(out, 0, 15000));
  EXPECT_EQ(out[0], static_cast<uint8_t>(60000));    // first pending byte moved to the front
  EXPECT_EQ(out[4999], static_cast<uint8_t>(64999));
  EXPECT_EQ(out[5000], 100);                          // new bytes follow
  EXPECT_EQ(out[14999], static_cast<uint8_t>(100 + 9999));
}

// The mark at 1000 keeps 64000 of the 65000 bytes alive. With 10000 more that is 74000, over
// 65536, so the capacity doubles. Positions shift down by 1000, which takes the read position from
// 60000 to 59000.
TEST(ByteQueue, KeepsBytesFromTheMarkAndDoublesWhenStillShort) {
  ByteQueue q;
  q.Ghi(counting(65000), 0, 65000);
  std::vector<uint8_t> sink(60000);
  ASSERT_TRUE(q.Doc(sink, 0, 1000));
  q.Mark();
  ASSERT_TRUE(q.Doc(sink, 0, 59000));
  q.Ghi(counting(10000, 7), 0, 10000);
  EXPECT_EQ(q.Moc(), 0);
  EXPECT_EQ(q.Dau(), 59000);
  EXPECT_EQ(q.Cuoi(), 64000 + 10000);
  EXPECT_EQ(q.Capacity(), 131072);
  q.Rollback();
  uint8_t b = 0;
  ASSERT_TRUE(q.Doc(std::span<uint8_t>(&b, 1), 0, 1));
  EXPECT_EQ(b, static_cast<uint8_t>(1000));  // the marked byte
}

TEST(ByteQueue, DocForMoreThanPendingChangesNothing) {
  ByteQueue q;
  q.Ghi(counting(10), 0, 10);
  std::vector<uint8_t> out(20, 0xEE);
  EXPECT_FALSE(q.Doc(out, 0, 11));
  EXPECT_EQ(q.Available(), 10);
  EXPECT_EQ(out[0], 0xEE);
  // The refused read consumed nothing, so all ten bytes still arrive, in order, at offsets 5 to
  // 14.
  ASSERT_TRUE(q.Doc(out, 5, 10));
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[14], 9);
}

TEST(ByteQueue, RollbackWithoutMarkDoesNothingAndTwiceReturnsToSamePlace) {
  ByteQueue q;
  q.Ghi(counting(10), 0, 10);
  std::vector<uint8_t> out(10);
  ASSERT_TRUE(q.Doc(out, 0, 3));
  q.Rollback();
  EXPECT_EQ(q.Dau(), 3);

  q.Mark();
  ASSERT_TRUE(q.Doc(out, 0, 4));
  q.Rollback();
  EXPECT_EQ(q.Dau(), 3);
  ASSERT_TRUE(q.Doc(out, 0, 2));
  q.Rollback();
  EXPECT_EQ(q.Dau(), 3);
  // Without its mark Rollback has nowhere to go, so the position stays at 3 + 2 = 5.
  q.XoaMoc();
  ASSERT_TRUE(q.Doc(out, 0, 2));
  q.Rollback();
  EXPECT_EQ(q.Dau(), 5);
}

TEST(ByteQueue, ResetEmptiesAndForgetsMark) {
  ByteQueue q;
  q.Ghi(counting(10), 0, 10);
  q.Mark();
  q.Reset();
  EXPECT_EQ(q.Available(), 0);
  EXPECT_EQ(q.Moc(), -1);
}

TEST(ByteQueue, RangesOutsideTheArrayAreRefused) {
  ByteQueue q;
  const std::vector<uint8_t> src(8);
  std::vector<uint8_t> dst(8);
  // {9, 0} is refused though it asks for no bytes, because it starts past the end. {4, 0x7fffffff}
  // has a sum too large for an int. Doc throws on these even with an empty queue, whereas a mere
  // shortage of data returns false.
  const struct {
    int viTri, soByte;
  } bad[] = {{-1, 1}, {0, -1}, {0, 9}, {8, 1}, {9, 0}, {4, 0x7fffffff}};
  for (const auto& c : bad) {
    EXPECT_THROW(q.Ghi(src, c.viTri, c.soByte), NetError) << c.viTri << "," << c.soByte;
    EXPECT_THROW(q.Doc(dst, c.viTri, c.soByte), NetError) << c.viTri << "," << c.soByte;
  }
  EXPECT_EQ(q.Available(), 0);
}

}  // namespace
}  // namespace kvo
