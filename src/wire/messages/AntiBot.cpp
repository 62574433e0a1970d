/*
 * Converts the anti-bot picture with its keys, and a single answer character, to and from payload
 * bytes, throwing StreamError when a picture's length does not fit.
 */
#include "wire/messages/AntiBot.h"

namespace kvo::messages {

void AntiBotQuestion::read(myReader& r) {
  const int length = r.readUnsignedShort();
  // Checked before the resize, so a picture cut short leaves the struct's former content in place.
  if (length > r.available()) throw StreamError("anti-bot picture of " + std::to_string(length) + " bytes cut short");
  picture.resize(static_cast<size_t>(length));
  r.read(picture, 0, length);
  keys = r.readUTF();
}

void AntiBotQuestion::write(myWriter& w) const {
  if (picture.size() > 0xFFFF) throw StreamError("anti-bot picture of " + std::to_string(picture.size()) + " bytes");
  w.writeShort(static_cast<int>(picture.size()));
  w.write(picture);
  w.writeUTF(keys);
}

void AntiBotAnswer::read(myReader& r) {
  r.readByte();  // the high byte: the client sends characters of one byte
  character = static_cast<uint8_t>(r.readByte());
}

void AntiBotAnswer::write(myWriter& w) const { w.writeChar(character); }

}  // namespace kvo::messages
