#include "storage/Rms.h"

#include "platform/mSystem.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"
#include "storage/RecordNames.h"

namespace kvo {

Rms::Rms(std::string suffix, std::shared_ptr<KhoDuLieu> kho)
    : suffix_(std::move(suffix)), kho_(std::move(kho)) {}

Sealing Rms::sealingOf(std::string_view filename) {
  return RecordNames::isPasswordRecord(filename) ? Sealing::Sealed : Sealing::Plain;
}

bool Rms::saveRMS(std::string_view filename, const ByteArray& data) {
  return kho_->Ghi(khoa(filename), data, sealingOf(filename));
}

OptionalBytes Rms::loadRMS(std::string_view filename) {
  try {
    return kho_->Doc(khoa(filename), sealingOf(filename));
  } catch (const std::exception& e) {
    mSystem::log("KHONG DOC DUOC RMS " + std::string(filename) + ": " + e.what());
    return std::nullopt;
  }
}

bool Rms::saveRMSString(std::string_view filename, std::string_view data) {
  try {
    myWriter w(static_cast<int>(std::min<size_t>(data.size() + 2, 1 << 20)));
    w.writeUTF(data);
    return saveRMS(filename, w.getData().value_or(ByteArray{}));
  } catch (const std::exception& e) {
    mSystem::log("saveRMSString " + std::string(filename) + ": " + e.what());
    return false;
  }
}

std::optional<std::string> Rms::loadRMSString(std::string_view fileName) {
  auto bytes = loadRMS(fileName);
  if (!bytes) return std::nullopt;
  try {
    myReader r(std::move(*bytes));
    return r.readUTF();
  } catch (const std::exception& e) {
    mSystem::log("loadRMSString " + std::string(fileName) + ": " + e.what());
    return std::nullopt;
  }
}

bool Rms::saveRMSInt(std::string_view file, int x) {
  return saveRMS(file, ByteArray{static_cast<int8_t>(x)});
}

int Rms::loadRMSInt(std::string_view file) {
  const auto bytes = loadRMS(file);
  return bytes && !bytes->empty() ? (*bytes)[0] : -1;
}

bool Rms::deleteRecord(std::string_view name) {
  try {
    return kho_->Xoa(khoa(name));
  } catch (const std::exception& e) {
    mSystem::log("loi xoa RMS --------------------------" + std::string(e.what()));
    return false;
  }
}

bool Rms::clearAll() { return kho_->XoaHet(); }

std::optional<std::vector<uint8_t>> Rms::convertSbyteToByte(const OptionalBytes& var) {
  if (!var) return std::nullopt;
  return std::vector<uint8_t>(var->begin(), var->end());
}

}  // namespace kvo
