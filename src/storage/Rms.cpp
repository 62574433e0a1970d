/*
 * Gives one variant its named records in the shared store, as raw bytes, strings or small
 * integers. Each name goes through khoa() to become the store's key, while the bare name decides
 * whether the record is sealed. Strings and integers are packed into bytes and pass through
 * saveRMS and loadRMS, so they get the same sealing and the same treatment of absent records.
 */
#include "storage/Rms.h"

#include "platform/base/mSystem.h"
#include "platform/base/Text.h"
#include "storage/RecordNames.h"

namespace kvo {
namespace {

// The string form of a record: the byte count as a big-endian 16-bit number (cut to its
// low 16 bits, as the stream writer does), then the UTF-8 bytes.
ByteArray stringRecord(std::string_view text) {
  ByteArray out;
  out.reserve(text.size() + 2);
  const auto n = static_cast<uint16_t>(text.size());
  out.push_back(static_cast<int8_t>(n >> 8));
  out.push_back(static_cast<int8_t>(n & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// Reads the string form back; a malformed sequence becomes U+FFFD, a record too short for
// its count (or with a negative one) is refused.
std::optional<std::string> stringOfRecord(const ByteArray& bytes, std::string& error) {
  if (bytes.size() < 2) {
    error = "out of range";
    return std::nullopt;
  }
  const auto count = static_cast<int16_t>((static_cast<uint8_t>(bytes[0]) << 8) | static_cast<uint8_t>(bytes[1]));
  if (count < 0) {
    error = "negative string length " + std::to_string(count);
    return std::nullopt;
  }
  // The count's own two bytes are left out: 00 03 followed by two bytes asks for 3 of 2 and is
  // refused. Bytes beyond the count are ignored.
  if (static_cast<size_t>(count) > bytes.size() - 2) {
    error = "string length " + std::to_string(count) + " past the record's " + std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  return utf8WithReplacement(bytes.data() + 2, static_cast<size_t>(count));
}

}  // namespace

Rms::Rms(std::string suffix, std::shared_ptr<KhoDuLieu> kho)
    : suffix_(std::move(suffix)), kho_(std::move(kho)) {}

// Takes the name before khoa() is applied, as isPasswordRecord compares exact names. Saving and
// loading must agree on it, or a sealed record would come back as its sealed bytes.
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
    mSystem::warn("KHONG DOC DUOC RMS " + std::string(filename) + ": " + e.what());
    return std::nullopt;
  }
}

bool Rms::saveRMSString(std::string_view filename, std::string_view data) {
  try {
    return saveRMS(filename, stringRecord(data));
  } catch (const std::exception& e) {
    mSystem::warn("saveRMSString " + std::string(filename) + ": " + e.what());
    return false;
  }
}

std::optional<std::string> Rms::loadRMSString(std::string_view fileName) {
  auto bytes = loadRMS(fileName);
  if (!bytes) return std::nullopt;
  std::string error;
  if (auto text = stringOfRecord(*bytes, error)) return text;
  mSystem::warn("loadRMSString " + std::string(fileName) + ": " + error);
  return std::nullopt;
}

bool Rms::saveRMSInt(std::string_view file, int x) {
  return saveRMS(file, ByteArray{static_cast<int8_t>(x)});
}

// The stored byte is read as signed, so -128 to 127 come back unchanged and 200 comes back as -56.
// A stored -1 looks the same as an absent record.
int Rms::loadRMSInt(std::string_view file) {
  const auto bytes = loadRMS(file);
  return bytes && !bytes->empty() ? (*bytes)[0] : -1;
}

bool Rms::deleteRecord(std::string_view name) {
  try {
    return kho_->Xoa(khoa(name));
  } catch (const std::exception& e) {
    mSystem::warn("loi xoa RMS --------------------------" + std::string(e.what()));
    return false;
  }
}

// Empties the whole store, including records saved under another suffix.
bool Rms::clearAll() { return kho_->XoaHet(); }

std::optional<std::vector<uint8_t>> Rms::convertSbyteToByte(const OptionalBytes& var) {
  if (!var) return std::nullopt;
  return std::vector<uint8_t>(var->begin(), var->end());
}

}  // namespace kvo
