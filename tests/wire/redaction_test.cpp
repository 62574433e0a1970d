// Secrets are replaced before anything is written, in exactly the fields that hold them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "wire/myWriter.h"
#include "wire/record/Redaction.h"

namespace kvo::record {
namespace {

// Builds a payload with the real writer, so the cases spell out fields and not length bytes. A
// writer that wrote nothing holds no array, which becomes an empty one here.
ByteArray payload(const std::function<void(myWriter&)>& write) {
  myWriter w;
  write(w);
  return w.getData().value_or(ByteArray());
}

// Kept at namespace scope so that the lambdas in the tables can use it without capturing.
const std::string M(SECRET_MARKER);

// For -29 the first byte picks the layout: 0 is a login, 1 a registration. A login's last byte
// tells whether it is a guest, so the name, near the front, can be judged only after everything
// behind it has been read. A registration may end after the password or carry two more texts, and
// those are replaced as well. For -28 the first byte stays and decides what follows: an int for
// 37, 39 and 41, two texts for 16.
TEST(Redaction, SecretFieldsBecomeMarkers) {
  const struct {
    const char* what;
    Direction direction;
    int8_t command;
    // `out` is the full expected payload, so a field that is changed by mistake fails as surely as
    // one left in place. A replaced text gets the marker's own length and the payload may change
    // size, while a replaced int still takes four bytes.
    ByteArray in, out;
  } cases[] = {
      {"login: the password", Direction::ToServer, -29,
       payload([](myWriter& w) { w.writeByte(0); w.writeUTF("an"); w.writeUTF("mật khẩu"); w.writeUTF("0.1.0"); w.writeByte(0); }),
       payload([](myWriter& w) { w.writeByte(0); w.writeUTF("an"); w.writeUTF(M); w.writeUTF("0.1.0"); w.writeByte(0); })},
      {"guest login: the name too", Direction::ToServer, -29,
       payload([](myWriter& w) { w.writeByte(0); w.writeUTF("khach123"); w.writeUTF(""); w.writeUTF("0.1.0"); w.writeByte(1); }),
       payload([](myWriter& w) { w.writeByte(0); w.writeUTF(M); w.writeUTF(""); w.writeUTF("0.1.0"); w.writeByte(1); })},
      {"registration without a guest", Direction::ToServer, -29,
       payload([](myWriter& w) { w.writeByte(1); w.writeUTF("an"); w.writeUTF("bí mật"); }),
       payload([](myWriter& w) { w.writeByte(1); w.writeUTF("an"); w.writeUTF(M); })},
      {"registration of a guest", Direction::ToServer, -29,
       payload([](myWriter& w) { w.writeByte(1); w.writeUTF("an"); w.writeUTF("bí mật"); w.writeUTF("khach123"); w.writeUTF("a"); }),
       payload([](myWriter& w) { w.writeByte(1); w.writeUTF("an"); w.writeUTF(M); w.writeUTF(M); w.writeUTF(M); })},
      {"guest request", Direction::ToServer, -101,
       payload([](myWriter& w) { w.writeUTF("khach123"); w.writeByte(1); }),
       payload([](myWriter& w) { w.writeUTF(M); w.writeByte(1); })},
      {"new guest request: nothing to hide", Direction::ToServer, -101,
       payload([](myWriter& w) { w.writeUTF(""); w.writeByte(1); }),
       payload([](myWriter& w) { w.writeUTF(""); w.writeByte(1); })},
      {"guest account from the server", Direction::ToClient, -101,
       payload([](myWriter& w) { w.writeUTF("khach123"); }), payload([](myWriter& w) { w.writeUTF(M); })},
      {"protection on", Direction::ToServer, -28,
       payload([](myWriter& w) { w.writeByte(37); w.writeInt(123456); }),
       payload([](myWriter& w) { w.writeByte(37); w.writeInt(SECRET_NUMBER); })},
      {"protection open", Direction::ToServer, -28,
       payload([](myWriter& w) { w.writeByte(39); w.writeInt(42); }),
       payload([](myWriter& w) { w.writeByte(39); w.writeInt(SECRET_NUMBER); })},
      {"protection cleared", Direction::ToServer, -28,
       payload([](myWriter& w) { w.writeByte(41); w.writeInt(-7); }),
       payload([](myWriter& w) { w.writeByte(41); w.writeInt(SECRET_NUMBER); })},
      {"inventory lock", Direction::ToServer, -104,
       payload([](myWriter& w) { w.writeInt(9999); }), payload([](myWriter& w) { w.writeInt(SECRET_NUMBER); })},
      {"card number and code", Direction::ToServer, -28,
       payload([](myWriter& w) { w.writeByte(16); w.writeUTF("1234"); w.writeUTF("5678"); }),
       payload([](myWriter& w) { w.writeByte(16); w.writeUTF(M); w.writeUTF(M); })},
      {"bytes after the known fields stay", Direction::ToServer, -104,
       payload([](myWriter& w) { w.writeInt(9999); w.writeByte(5); }),
       payload([](myWriter& w) { w.writeInt(SECRET_NUMBER); w.writeByte(5); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The command alone does not decide: direction is passed too, because -101 carries different
    // fields each way.
    const Redacted r = redactSecrets(c.direction, c.command, c.in);
    EXPECT_TRUE(r.changed);
    // Compares the whole payload, including what follows the known fields: after a lock code of
    // 9999, the extra byte 5 must still be there.
    EXPECT_EQ(r.payload, c.out);
  }
}

// Secrets are found by direction, command and layout, never by what a text looks like. The chat
// message holds the same words as the password in the login case and is still kept. The number
// after -28 and 37 is replaced when the client sends it but not when the server does.
TEST(Redaction, OtherMessagesPassUnchanged) {
  // There is no expected output here, since it is the input itself. The empty -28 message has no
  // first byte to choose a layout by, and it must pass without being read past its end.
  const struct {
    const char* what;
    Direction direction;
    int8_t command;
    ByteArray in;
  } cases[] = {
      {"client type", Direction::ToServer, -29, payload([](myWriter& w) { w.writeByte(2); w.writeByte(4); })},
      {"a code sent by the server", Direction::ToClient, -28, payload([](myWriter& w) { w.writeByte(37); w.writeInt(5); })},
      {"a lock from the server", Direction::ToClient, -104, payload([](myWriter& w) { w.writeInt(5); })},
      {"login answer", Direction::ToClient, -29, payload([](myWriter& w) { w.writeByte(0); w.writeUTF("x"); })},
      {"chat", Direction::ToServer, 44, payload([](myWriter& w) { w.writeUTF("mật khẩu"); })},
      {"empty container", Direction::ToServer, -28, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Redacted r = redactSecrets(c.direction, c.command, c.in);
    // The flag must stay false, because a record's `redacted` mark would otherwise claim a change
    // that did not happen.
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.payload, c.in);
  }
}

// A payload that does not hold what its command promises keeps only its sub-command: a
// half-read field could be a secret.
TEST(Redaction, UnreadableSecretPayloadsAreDropped) {
  // In the first case the length says 8 but one byte follows. In the second the texts are whole,
  // yet without the last byte nobody can tell whether the name belongs to a guest. The half guest
  // has a third text but no fourth, whereas stopping right after the password is a complete
  // registration.
  const struct {
    const char* what;
    int8_t command;
    // `out` keeps one byte for -29 and -28, which start with a sub-command, and nothing for -104
    // and -101, which start with the secret itself. The bytes {-1, -1} read as a length of -1.
    ByteArray in, out;
  } cases[] = {
      {"login cut inside the password", -29, payload([](myWriter& w) { w.writeByte(0); w.writeUTF("an"); w.writeShort(8); w.writeByte('m'); }), {0}},
      {"login without its type", -29, payload([](myWriter& w) { w.writeByte(0); w.writeUTF("an"); w.writeUTF("pw"); w.writeUTF("v"); }), {0}},
      {"registration with half a guest", -29, payload([](myWriter& w) { w.writeByte(1); w.writeUTF("an"); w.writeUTF("pw"); w.writeUTF("khach"); }), {1}},
      {"a short code", -28, {37, 1, 2}, {37}},
      {"a short lock", -104, {1, 2}, {}},
      {"a negative text length", -101, {-1, -1, 'a'}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call must return and not throw on a payload that ends early, such as {37, 1, 2}, where
    // the int has two of its four bytes.
    const Redacted r = redactSecrets(Direction::ToServer, c.command, c.in);
    // Dropping bytes counts as a change, just as replacing them does.
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.payload, c.out);
  }
}

}  // namespace
}  // namespace kvo::record
