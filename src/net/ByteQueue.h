#pragma once
// Growable receive queue with a mark for roll-back. Not locked: its owner serialises access.
// Invariants: 0 <= dau <= cuoi <= dem.size(); moc is -1 or 0 <= moc <= dau.
#include <cstdint>
#include <span>
#include <vector>

namespace kvo {

class ByteQueue {
 public:
  static constexpr int DUNG_LUONG_DAU = 65536;

  ByteQueue() : dem(DUNG_LUONG_DAU) {}

  int Available() const { return cuoi - dau; }
  int Capacity() const { return static_cast<int>(dem.size()); }

  // Appends soByte bytes of d from index viTri.
  void Ghi(std::span<const uint8_t> d, int viTri, int soByte);
  // Takes soByte bytes into ra from index viTri when that many are pending; otherwise
  // takes nothing and returns false.
  bool Doc(std::span<uint8_t> ra, int viTri, int soByte);

  void Mark() { moc = dau; }
  void Rollback() {
    if (moc >= 0) dau = moc;
  }
  void XoaMoc() { moc = -1; }
  void Reset() {
    dau = cuoi = 0;
    moc = -1;
  }

  // Read-only view of the indices (tests and diagnostics).
  int Dau() const { return dau; }
  int Cuoi() const { return cuoi; }
  int Moc() const { return moc; }

 private:
  // Makes room for can more bytes: drops what is before the mark (or the read position),
  // and grows by doubling only when that is not enough.
  void DonCho(int can);

  std::vector<uint8_t> dem;
  int dau = 0;
  int cuoi = 0;
  int moc = -1;
};

}  // namespace kvo
