#pragma once
// The record store of one variant: names records, keeps the variants apart by appending
// the variant's suffix ("Tab1"/"Tab2") to every name, and adds the value forms:
//   bytes    as given;
//   text     a signed 16-bit byte count and UTF-8, as the message streams write it;
//   integer  one byte, the low 8 bits; read back signed, -1 when absent.
// Password records (RecordNames::isPasswordRecord) are kept sealed. Nothing throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ByteArray.h"
#include "storage/KhoDuLieu.h"

namespace kvo {

class Main;

class Rms {
 public:
  Rms(std::string suffix, std::shared_ptr<KhoDuLieu> kho);

  std::string khoa(std::string_view filename) const { return std::string(filename) + suffix_; }

  bool saveRMS(std::string_view filename, const ByteArray& data);
  OptionalBytes loadRMS(std::string_view filename);
  bool saveRMSString(std::string_view filename, std::string_view data);
  std::optional<std::string> loadRMSString(std::string_view fileName);
  bool saveRMSInt(std::string_view file, int x);
  int loadRMSInt(std::string_view file);
  int loadRMSVersion(std::string_view file) { return loadRMSInt(file); }
  bool deleteRecord(std::string_view name);
  bool DeleteStorage(std::string_view path) { return deleteRecord(path); }
  // Wipes the whole store (both variants) and all stored preferences.
  bool clearAll();
  // Once per fixed step.
  void update() { kho_->DongBoNeuCan(); }

  static std::optional<std::vector<uint8_t>> convertSbyteToByte(const OptionalBytes& var);

  KhoDuLieu& kho() { return *kho_; }
  // The same store as the variant with this suffix names its records.
  Rms sibling(std::string suffix) const { return Rms(std::move(suffix), kho_); }

 private:
  static Sealing sealingOf(std::string_view filename);

  std::string suffix_;
  std::shared_ptr<KhoDuLieu> kho_;
};

}  // namespace kvo
