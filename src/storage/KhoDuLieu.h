#pragma once
// The file-backed key/value store: one file per key in "<data dir>/rms", holding exactly
// the record's bytes. Shared by both variants (one store per data dir in the process,
// see forDataDir); each variant reaches it through its Rms.
//
// No operation throws. Failures are logged and reported by a false result; a read that
// fails reads from the old preference records or as absent.
//
// Writes are crash-safe (platform/base/AtomicFile.h): after a crash a record holds its old or
// its new bytes. Records written with Sealing::Sealed (passwords) are sealed with the device key
// (SealedRecord); a plain record read that way is returned as it stands.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/ByteArray.h"
#include "storage/PreferenceSource.h"
#include "storage/SecureKeyStore.h"

namespace kvo {

enum class Sealing { Plain, Sealed };

class KhoDuLieu {
 public:
  static constexpr std::string_view TEN_THU_MUC = "rms";
  static constexpr int DAI_TOI_DA = 96;
  // Larger record files are refused as damaged rather than read into memory.
  static constexpr std::uintmax_t MAX_RECORD_BYTES = 64u << 20;

  // prefs may be null (no old records to migrate); keys defaults to a FileKeyStore in
  // FileKeyStore::defaultDir(), touched only when a sealed record is used.
  KhoDuLieu(std::filesystem::path dataDir, std::shared_ptr<PreferenceSource> prefs,
            std::shared_ptr<SecureKeyStore> keys = nullptr);

  // The process's store for this data dir: both variants get the same object (and lock);
  // a caller that finds it already open gets it with the first caller's prefs and keys.
  static std::shared_ptr<KhoDuLieu> forDataDir(const std::filesystem::path& dataDir,
                                               std::shared_ptr<PreferenceSource> prefs,
                                               std::shared_ptr<SecureKeyStore> keys = nullptr);

  // Fixes the directory on first use, creates it and removes temp files a crash left.
  void KhoiTao();
  std::filesystem::path ThuMuc();
  std::filesystem::path DuongDan(std::string_view khoa);
  // First 96 UTF-16 units of the key with every character outside A-Z a-z 0-9 . - made
  // "_", then "-" and the 8 hex digits of Bam over the whole key.
  static std::string TenTep(std::string_view khoa);
  // 32-bit FNV-1a over the key's UTF-16 code units.
  static uint32_t Bam(std::string_view s);

  bool Ghi(std::string_view khoa, const ByteArray& than, Sealing sealing = Sealing::Plain);

  // Several writes in one go (the records a login saves). While a burst is open, each write
  // still puts its record in place by an atomic rename, but the directory fsync that makes
  // the renames last is done once, when the last open burst ends. A crash leaves every
  // record with its old or its new bytes either way.
  class Loat {
   public:
    explicit Loat(KhoDuLieu& kho);
    ~Loat();
    Loat(const Loat&) = delete;
    Loat& operator=(const Loat&) = delete;

   private:
    KhoDuLieu& kho_;
  };
  Loat BatDauLoat() { return Loat(*this); }
  // None for an absent or empty record.
  OptionalBytes Doc(std::string_view khoa, Sealing sealing = Sealing::Plain);
  bool Xoa(std::string_view khoa);
  bool XoaHet();
  void DongBoNeuCan() { canDongBo.store(false); }
  // Hex text (either case) to bytes; an odd last character is ignored; none for empty or
  // non-hex text.
  static OptionalBytes TuHex(std::string_view hex);

  // The store changed since the last fixed step.
  std::atomic<bool> canDongBo{false};
  // Wipes so far (XoaHet): what keeps a copy of records in memory notices a wipe by it.
  std::atomic<uint64_t> soLanXoaHet{0};

 private:
  enum class FileRead { Absent, Read, Failed };
  FileRead readFile(const std::filesystem::path& file, ByteArray& out, std::string& error);
  OptionalBytes fromFile(std::string_view khoa, Sealing sealing, bool& tryPreferences);
  OptionalBytes migrateFromPreferences(std::string_view khoa, Sealing sealing);
  bool writeLocked(const std::filesystem::path& file, std::string_view khoa,
                   const ByteArray& than, Sealing sealing);
  void logSealedFailureOnce(std::string_view khoa);

  std::filesystem::path dataDir_;
  std::shared_ptr<PreferenceSource> prefs_;
  std::shared_ptr<SecureKeyStore> keys_;
  std::once_flag khoiTaoOnce_;
  std::filesystem::path thuMuc_;
  std::mutex lockObj_;  // writes, deletions, the wipe, the bursts
  int loatMo_ = 0;             // open bursts
  bool loatCanDongBo_ = false;  // a write in them left the directory to sync
  std::mutex loggedMutex_;
  std::set<std::string, std::less<>> loggedSealed_;
};

}  // namespace kvo
