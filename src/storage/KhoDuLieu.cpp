/*
 * Keeps each record in a file named after its key, replaced atomically on writing and optionally
 * sealed. A read tries the file, then the old preferences; a record found there is written to a
 * file before its old copy is deleted. Writes, deletions, wipes and burst counts share lockObj_,
 * which is not recursive, so the directory must be set up before the lock is taken. Reading a file
 * takes no such lock and relies on records being replaced whole by a rename.
 */
#include "storage/KhoDuLieu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>

#include "platform/base/mSystem.h"
#include "platform/base/AtomicFile.h"
#include "storage/StoreDirectory.h"
#include "storage/FileKeyStore.h"
#include "storage/SealedRecord.h"

namespace kvo {

namespace {

icu::UnicodeString utf16(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

bool keptInFileName(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'.' || c == u'-';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string errnoText() { return std::generic_category().message(errno); }

void log(const std::string& line) { mSystem::warn(line); }

}  // namespace

KhoDuLieu::KhoDuLieu(std::filesystem::path dataDir, std::shared_ptr<PreferenceSource> prefs,
                     std::shared_ptr<SecureKeyStore> keys)
    : dataDir_(std::move(dataDir)), prefs_(std::move(prefs)), keys_(std::move(keys)) {
  if (!keys_) keys_ = std::make_shared<FileKeyStore>(FileKeyStore::defaultDir());
}

// The registry holds weak pointers, so a store lives only as long as its callers keep it, and a
// later call for the same directory builds a new one. Paths are compared as text once absolute and
// normalised; symbolic links are not resolved.
std::shared_ptr<KhoDuLieu> KhoDuLieu::forDataDir(const std::filesystem::path& dataDir,
                                                 std::shared_ptr<PreferenceSource> prefs,
                                                 std::shared_ptr<SecureKeyStore> keys) {
  static std::mutex registryMutex;
  static std::map<std::string, std::weak_ptr<KhoDuLieu>> registry;
  std::lock_guard lock(registryMutex);
  auto normal = std::filesystem::absolute(dataDir).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "dir/" and "dir" are one
  const std::string id = normal.string();
  if (auto existing = registry[id].lock()) return existing;
  auto store = std::make_shared<KhoDuLieu>(dataDir, std::move(prefs), std::move(keys));
  registry[id] = store;
  return store;
}

// A failure to create the directory is caught inside the body, so call_once counts the step as
// done and does not run it again. The body takes lockObj_, so code holding that lock must not make
// the first call.
void KhoDuLieu::KhoiTao() {
  std::call_once(khoiTaoOnce_, [this] {
    std::lock_guard lock(lockObj_);
    thuMuc_ = dataDir_ / TEN_THU_MUC;
    try {
      std::filesystem::create_directories(thuMuc_);
      StoreDirectory::removeStrayTemps(thuMuc_);
    } catch (const std::exception& e) {
      log("KhoDuLieu.KhoiTao loi: " + std::string(e.what()));
    }
  });
}

std::filesystem::path KhoDuLieu::ThuMuc() {
  KhoiTao();
  return thuMuc_;
}

std::filesystem::path KhoDuLieu::DuongDan(std::string_view khoa) { return ThuMuc() / TenTep(khoa); }

namespace {

// Each UTF-16 unit is mixed in as one 16-bit value, not as two bytes, and the product wraps modulo
// 2^32. Changing either would change the file names, and stored records would no longer be found.
uint32_t fnv1a(const icu::UnicodeString& units) {
  uint32_t hash = 2166136261u;
  for (int32_t i = 0; i < units.length(); ++i) {
    hash ^= units.charAt(i);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

uint32_t KhoDuLieu::Bam(std::string_view s) { return fnv1a(utf16(s)); }

// Different keys can share the readable part, so the hash covers the whole key: "a b" and "a_b"
// both start "a_b-" and differ only after it. The result has at most 96 + 9 = 105 ASCII
// characters.
std::string KhoDuLieu::TenTep(std::string_view khoa) {
  const icu::UnicodeString units = utf16(khoa);
  std::string name;
  const int32_t kept = std::min<int32_t>(units.length(), DAI_TOI_DA);
  for (int32_t i = 0; i < kept; ++i) {
    const char16_t c = units.charAt(i);
    name += keptInFileName(c) ? static_cast<char>(c) : '_';
  }
  char hash[10];
  std::snprintf(hash, sizeof hash, "-%08x", fnv1a(units));
  return name + hash;
}

bool KhoDuLieu::Ghi(std::string_view khoa, const ByteArray& than, Sealing sealing) {
  try {
    const auto file = DuongDan(khoa);  // before the lock: the first use initialises under it
    std::lock_guard lock(lockObj_);
    return writeLocked(file, khoa, than, sealing);
  } catch (const std::exception& e) {
    log("KhoDuLieu.Ghi loi cho " + std::string(khoa) + ": " + e.what());
    return false;
  }
}

// Needs lockObj_ held by the caller, since it reads loatMo_ and may set loatCanDongBo_.
bool KhoDuLieu::writeLocked(const std::filesystem::path& file, std::string_view khoa,
                            const ByteArray& than, Sealing sealing) {
  const std::string key(khoa);
  OptionalBytes sealed;
  if (sealing == Sealing::Sealed) {
    const auto deviceKey = keys_->deviceKey();
    if (deviceKey) sealed = SealedRecord::seal(*deviceKey, khoa, than);
    if (!sealed) {
      // Never fall back to writing a password in the clear.
      log("KhoDuLieu.Ghi loi cho " + key + ": cannot seal the record");
      return false;
    }
  }
  const ByteArray& bytes = sealed ? *sealed : than;
  std::string error;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const DirectorySync directorySync = loatMo_ > 0 ? DirectorySync::ByCaller : DirectorySync::Now;
  if (!writeFileAtomically(file, view, &error, directorySync)) {
    log("KhoDuLieu.Ghi loi cho " + key + ": " + error);
    return false;
  }
  if (directorySync == DirectorySync::ByCaller) loatCanDongBo_ = true;
  canDongBo.store(true);
  return true;
}

KhoDuLieu::Loat::Loat(KhoDuLieu& kho) : kho_(kho) {
  kho_.KhoiTao();
  std::lock_guard lock(kho_.lockObj_);
  ++kho_.loatMo_;
}

// Bursts can overlap: with two open, the first to end lowers the count from 2 to 1 and returns,
// and the second reaches 0 and syncs. A failed sync is only logged, because the writes have
// already returned their results.
KhoDuLieu::Loat::~Loat() {
  std::lock_guard lock(kho_.lockObj_);
  if (--kho_.loatMo_ > 0 || !kho_.loatCanDongBo_) return;
  kho_.loatCanDongBo_ = false;
  std::string error;
  if (!StoreDirectory::sync(kho_.thuMuc_, error)) log("KhoDuLieu.Ghi loi: " + error);
}

KhoDuLieu::FileRead KhoDuLieu::readFile(const std::filesystem::path& file, ByteArray& out,
                                        std::string& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::Absent;
    error = errnoText();
    return FileRead::Failed;
  }
  struct stat info {};
  FileRead result = FileRead::Read;
  if (::fstat(fd, &info) != 0) {
    error = errnoText();
    result = FileRead::Failed;
  } else if (static_cast<std::uintmax_t>(info.st_size) > MAX_RECORD_BYTES) {
    error = "record of " + std::to_string(info.st_size) + " bytes is too large";
    result = FileRead::Failed;
  } else {
    out.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      // A signal interrupted the call before it read anything; got is unchanged, so the same range
      // is asked for again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errnoText();
        result = FileRead::Failed;
        break;
      }
      if (n == 0) break;  // shrank while reading: keep what is there
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return result;
}

// tryPreferences ends true only when the file is absent or could not be read. An empty file, or a
// sealed record that does not open, leaves it false, so Doc reports absence without turning to an
// old copy.
OptionalBytes KhoDuLieu::fromFile(std::string_view khoa, Sealing sealing, bool& tryPreferences) {
  ByteArray bytes;
  std::string error;
  tryPreferences = false;
  switch (readFile(DuongDan(khoa), bytes, error)) {
    case FileRead::Absent:
      tryPreferences = true;
      return std::nullopt;
    case FileRead::Failed:
      log("KhoDuLieu.Doc file loi cho " + std::string(khoa) + ": " + error);
      tryPreferences = true;
      return std::nullopt;
    case FileRead::Read:
      break;
  }
  if (bytes.empty()) return std::nullopt;
  if (sealing == Sealing::Plain || !SealedRecord::isSealed(bytes)) return bytes;
  const auto deviceKey = keys_->deviceKey();
  OptionalBytes plain;
  if (deviceKey) plain = SealedRecord::open(*deviceKey, khoa, bytes);
  if (!plain) logSealedFailureOnce(khoa);
  return plain;
}

// The set remembers the keys already reported, so a record that is read repeatedly logs one line
// in the store's lifetime.
void KhoDuLieu::logSealedFailureOnce(std::string_view khoa) {
  std::lock_guard lock(loggedMutex_);
  if (!loggedSealed_.emplace(khoa).second) return;
  log("KhoDuLieu.Doc file loi cho " + std::string(khoa) +
      ": sealed record does not open (wrong device key or damaged); read as absent");
}

// Text that is not hex, or gives no bytes, stays in the preferences. If the write fails, the old
// copy remains and a later read can try the move again. Ghi takes lockObj_, so this must run
// without it.
OptionalBytes KhoDuLieu::migrateFromPreferences(std::string_view khoa, Sealing sealing) {
  if (!prefs_) return std::nullopt;
  const auto hex = prefs_->getString(khoa);
  if (!hex) return std::nullopt;
  auto bytes = TuHex(*hex);
  if (!bytes || bytes->empty()) return std::nullopt;
  // The old copy goes only once the new one is safely in place.
  if (!Ghi(khoa, *bytes, sealing)) return bytes;
  prefs_->deleteKey(khoa);
  return bytes;
}

// An exception from the file step is logged and the preferences are tried, whatever tryPreferences
// holds by then.
OptionalBytes KhoDuLieu::Doc(std::string_view khoa, Sealing sealing) {
  bool tryPreferences = true;
  try {
    auto bytes = fromFile(khoa, sealing, tryPreferences);
    if (!tryPreferences) return bytes;
  } catch (const std::exception& e) {
    log("KhoDuLieu.Doc file loi cho " + std::string(khoa) + ": " + e.what());
  }
  try {
    return migrateFromPreferences(khoa, sealing);
  } catch (...) {
    return std::nullopt;
  }
}

// A file that does not exist counts as deleted. The old preference copy goes as well, or the next
// Doc would find no file and bring the record back.
bool KhoDuLieu::Xoa(std::string_view khoa) {
  bool ok = true;
  try {
    const auto file = DuongDan(khoa);
    std::lock_guard lock(lockObj_);
    if (::unlink(file.c_str()) == 0) {
      canDongBo.store(true);
      std::string error;
      if (!StoreDirectory::sync(file.parent_path(), error)) {
        log("KhoDuLieu.Xoa loi cho " + std::string(khoa) + ": " + error);
        ok = false;
      }
    } else if (errno != ENOENT) {
      log("KhoDuLieu.Xoa loi cho " + std::string(khoa) + ": " + errnoText());
      ok = false;
    }
  } catch (const std::exception& e) {
    log("KhoDuLieu.Xoa loi cho " + std::string(khoa) + ": " + e.what());
    ok = false;
  }
  try {
    if (prefs_ && prefs_->getString(khoa)) prefs_->deleteKey(khoa);
  } catch (...) {
  }
  return ok;
}

// The count rises on each call, even one that fails. The preferences are emptied too, since a
// later Doc would otherwise migrate old records into the new directory.
bool KhoDuLieu::XoaHet() {
  ++soLanXoaHet;
  try {
    if (prefs_) prefs_->deleteAll();
  } catch (...) {
  }
  try {
    const auto dir = ThuMuc();
    std::lock_guard lock(lockObj_);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    canDongBo.store(true);
    std::string error;
    // The directory itself was removed and made again, so the entry to make lasting is the one in
    // its parent.
    if (!StoreDirectory::sync(dir.parent_path(), error)) {
      log("KhoDuLieu.XoaHet loi: " + error);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    log("KhoDuLieu.XoaHet loi: " + std::string(e.what()));
    return false;
  }
}

// "4aF" gives one byte, 4 * 16 + 10 = 74, and the F is dropped; "ff" gives 255, held as -1. A
// single character gives an empty array rather than none, so callers have to test for both.
OptionalBytes KhoDuLieu::TuHex(std::string_view hex) {
  if (hex.empty()) return std::nullopt;
  ByteArray bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexDigit(hex[2 * i]);
    const int low = hexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<int8_t>((high << 4) | low);
  }
  return bytes;
}

}  // namespace kvo
