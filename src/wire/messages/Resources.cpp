/*
 * Converts resource requests and the file and music records to and from payload bytes. The request
 * carries its own action byte, while the two file records begin after it. Each read takes its
 * fields in the order the matching write sends them.
 */
#include "wire/messages/Resources.h"

namespace kvo::messages {

void ResourceRequest::read(myReader& r) {
  action = r.readByte();
  indexes.clear();
  if (action != resource::FILES) return;
  // A negative count passes like zero and leaves the list empty; 512 is accepted, 513 throws
  // before an index is read.
  const int16_t count = r.readShort();
  if (count > 0 && static_cast<size_t>(count) > MAX_INDEXES)
    throw StreamError("a request for " + std::to_string(count) + " resources");
  for (int16_t i = 0; i < count; ++i) indexes.push_back(r.readShort());
}

void ResourceRequest::write(myWriter& w) const {
  w.writeByte(action);
  if (action != resource::FILES) return;
  writeShortCount(w, indexes.size(), "resource indexes");
  for (int16_t index : indexes) w.writeShort(index);
}

void ResourceFile::read(myReader& r) {
  path = r.readUTF();
  // Checked before the allocation below, so a false size cannot reserve up to 2 GB.
  const int32_t size = r.readInt();
  if (size < 0 || size > r.available())
    throw StreamError("resource " + path + " of " + std::to_string(size) + " bytes, only " +
                      std::to_string(r.available()) + " sent");
  // The ranged read fills existing elements and throws past the array's end, so the full length
  // must be set first.
  bytes.assign(static_cast<size_t>(size), 0);
  r.read(bytes, 0, size);
}

void ResourceFile::write(myWriter& w) const {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw StreamError("resource too large");
  w.writeUTF(path);
  w.writeInt(static_cast<int32_t>(bytes.size()));
  w.write(bytes);
}

void MusicFile::read(myReader& r) {
  name = r.readUTF();
  bytes = readBlock(r);
}

void MusicFile::write(myWriter& w) const {
  w.writeUTF(name);
  writeBlock(w, bytes);
}

}  // namespace kvo::messages
