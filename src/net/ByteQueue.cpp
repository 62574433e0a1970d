/*
 * Appends at cuoi and reads from dau in one buffer. A write may shift the indices or replace the
 * buffer, so neither saved indices nor pointers into dem outlast it.
 */
#include "net/ByteQueue.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "net/ByteRange.h"

namespace kvo {

void ByteQueue::Ghi(std::span<const uint8_t> d, int viTri, int soByte) {
  CheckByteRange(d.size(), viTri, soByte);
  if (soByte == 0) return;
  DonCho(soByte);
  std::memcpy(dem.data() + cuoi, d.data() + viTri, static_cast<size_t>(soByte));
  cuoi += soByte;
}

bool ByteQueue::Doc(std::span<uint8_t> ra, int viTri, int soByte) {
  CheckByteRange(ra.size(), viTri, soByte);
  if (Available() < soByte) return false;
  if (soByte > 0) std::memcpy(ra.data() + viTri, dem.data() + dau, static_cast<size_t>(soByte));
  dau += soByte;
  return true;
}

void ByteQueue::DonCho(int can) {
  if (static_cast<int64_t>(cuoi) + can <= static_cast<int64_t>(dem.size())) return;
  // Bytes from the mark on must stay for Rollback. With moc 10, dau 30, cuoi 50 the shift gives 0,
  // 20, 40.
  const int giuTu = moc >= 0 ? moc : dau;
  if (giuTu > 0) {
    std::memmove(dem.data(), dem.data() + giuTu, static_cast<size_t>(cuoi - giuTu));
    dau -= giuTu;
    cuoi -= giuTu;
    if (moc >= 0) moc -= giuTu;
  }
  const int64_t canCo = static_cast<int64_t>(cuoi) + can;
  if (canCo <= static_cast<int64_t>(dem.size())) return;
  if (canCo > std::numeric_limits<int>::max()) throw std::length_error("ByteQueue: too large");
  int64_t moi = static_cast<int64_t>(dem.size());
  while (moi < canCo) moi *= 2;
  // Still enough room, as canCo was checked against the same limit.
  if (moi > std::numeric_limits<int>::max()) moi = std::numeric_limits<int>::max();
  // Allocated before the swap, so a failed allocation leaves the queue usable.
  std::vector<uint8_t> lon(static_cast<size_t>(moi));
  std::memcpy(lon.data(), dem.data(), static_cast<size_t>(cuoi));
  dem.swap(lon);
}

}  // namespace kvo
