/*
 * Pins the byte format that the stream classes share: numbers are big-endian, and a text is a
 * 16-bit byte count followed by UTF-8. Writer and reader are mostly checked against literal bytes
 * built by `hex`, not against each other, so a mistake made on both sides cannot cancel out. Reads
 * past the end, bad lengths and bad slices must throw `StreamError`, and several tests also check
 * where the position is left. `Message` puts a command on top of one writer or one reader, and the
 * resource tests read small files from a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "wire/DataInputStream.h"
#include "wire/DataOutputStream.h"
#include "wire/Message.h"

namespace kvo {
namespace {

// Takes ints because the bytes are signed and 0xFF would not fit without a cast. It is stored as
// -1.
ByteArray hex(std::initializer_list<int> values) {
  ByteArray out;
  for (int v : values) out.push_back(static_cast<int8_t>(v));
  return out;
}

TEST(StreamWriter, PrimitivesWriteBigEndian) {
  // Values too wide for their field lose their high bits without an error: 0x12345 is written as
  // 23 45, and the character U+1EA4 as 00 A4. The text length counts bytes, not characters: "aế"
  // has two characters but length 4.
  const struct {
    const char* what;
    std::function<void(myWriter&)> write;
    ByteArray bytes;
  } cases[] = {
      {"short -1", [](myWriter& w) { w.writeShort(-1); }, hex({0xFF, 0xFF})},
      {"short keeps low 16 bits", [](myWriter& w) { w.writeShort(0x12345); }, hex({0x23, 0x45})},
      {"int16", [](myWriter& w) { w.writeShort(int16_t{-32768}); }, hex({0x80, 0x00})},
      {"int -2", [](myWriter& w) { w.writeInt(-2); }, hex({0xFF, 0xFF, 0xFF, 0xFE})},
      {"int", [](myWriter& w) { w.writeInt(0x01020304); }, hex({1, 2, 3, 4})},
      {"byte keeps low 8 bits", [](myWriter& w) { w.writeByte(0x1FF); }, hex({0xFF})},
      {"sbyte", [](myWriter& w) { w.writeSByte(int8_t{-128}); }, hex({0x80})},
      {"bools", [](myWriter& w) { w.writeBoolean(true); w.writeBoolean(false); }, hex({1, 0})},
      {"char: 0 then low 8 bits", [](myWriter& w) { w.writeChar(u'\u1EA4'); }, hex({0, 0xA4})},
      {"empty string", [](myWriter& w) { w.writeUTF(""); }, hex({0, 0})},
      {"string as UTF-8", [](myWriter& w) { w.writeUTF("aế"); }, hex({0, 4, 'a', 0xE1, 0xBA, 0xBF})},
      {"array", [](myWriter& w) { w.write(hex({9, 8, 7})); }, hex({9, 8, 7})},
      {"array slice", [](myWriter& w) { w.write(hex({9, 8, 7}), 1, 2); }, hex({8, 7})},
      {"empty slice", [](myWriter& w) { w.writeByte(5); w.write(hex({9}), 0, 0); }, hex({5})},
  };
  for (const auto& c : cases) {
    myWriter w;
    c.write(w);
    EXPECT_EQ(w.getData(), c.bytes) << c.what;
  }
}

TEST(StreamWriter, GrowthRule) {
  myWriter w;
  EXPECT_EQ(w.lenght, 2048);
  w.writeUTF(std::string(2047, 'x'));
  // The two length bytes still fit, leaving 2046 free for 2047 bytes of text. The buffer then
  // grows once, by 1024 plus the size of the text, and the length bytes are not counted in.
  EXPECT_EQ(w.lenght, 2048 + 1024 + 2047);
  EXPECT_EQ(w.posWrite, 2049);

  myWriter bytes;
  for (int i = 0; i < 2048; ++i) bytes.writeByte(i);
  // Filling the buffer exactly must not make it grow; only the next byte does.
  EXPECT_EQ(bytes.lenght, 2048);
  bytes.writeByte(1);
  EXPECT_EQ(bytes.lenght, 2048 + 1024 + 1);
  // Only the written bytes are returned, not the 3073 the buffer can hold.
  EXPECT_EQ(bytes.getData()->size(), 2049u);
  // The last value that fitted was 2047, or 0x7FF, whose low eight bits are 0xFF.
  EXPECT_EQ((*bytes.getData())[2047], int8_t{-1});

  myWriter tiny(0);
  tiny.writeInt(7);
  EXPECT_EQ(tiny.lenght, 1024 + 4);
  EXPECT_EQ(tiny.getData(), hex({0, 0, 0, 7}));
}

TEST(StreamWriter, RefusesSliceOutsideTheArray) {
  myWriter w;
  EXPECT_THROW(w.write(hex({1, 2}), 1, 2), StreamError);
  EXPECT_THROW(w.write(hex({1, 2}), -1, 1), StreamError);
  // The bounds are checked before anything is copied, so a refused slice leaves the writer
  // untouched.
  EXPECT_FALSE(w.getData());
}

// "Nothing written" is an empty optional, which is different from an array of length zero. Callers
// must test it before dereferencing.
TEST(StreamWriter, NothingWrittenGivesNoArray) {
  EXPECT_FALSE(myWriter().getData());
  EXPECT_FALSE(Message(-28).getData());
  EXPECT_FALSE(DataOutputStream().toByteArray());
  // Five bytes go into a stream made with 4, so that number is not an upper limit.
  DataOutputStream out(4);
  out.writeShort(-1);
  out.writeUTF("a");
  EXPECT_EQ(out.toByteArray(), hex({0xFF, 0xFF, 0, 1, 'a'}));
}

TEST(StreamReader, PrimitivesReadBigEndian) {
  myReader r(hex({0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF,
                  0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(r.readShort(), -1);
  // Goes back to read the same two bytes again as unsigned: FF FF is -1 one way and 65535 the
  // other.
  r.posRead = 0;
  EXPECT_EQ(r.readUnsignedShort(), 65535);
  EXPECT_EQ(r.readUnsignedByte(), 255);
  EXPECT_EQ(r.readByte(), -1);
  EXPECT_EQ(r.readLong(), INT64_MIN + 1);
  EXPECT_EQ(r.readInt(), -2);
  EXPECT_EQ(r.available(), 0);
}

// The byte is judged as a signed number, so 0x80 (-128) and 0xFF (-1) are false, unlike the usual
// test for non-zero.
TEST(StreamReader, BooleanIsTrueOnlyAboveZero) {
  const struct {
    int byte;
    bool value;
  } cases[] = {{0x01, true}, {0x7F, true}, {0x00, false}, {0x80, false}, {0xFF, false}};
  for (const auto& c : cases) {
    // The byte is there twice because each of the two calls consumes one.
    myReader r(hex({c.byte, c.byte}));
    EXPECT_EQ(r.readBool(), c.value) << c.byte;
    EXPECT_EQ(r.readBoolean(), c.value) << c.byte;
  }
}

TEST(StreamReader, OneBytePastTheEnd) {
  myReader r(hex({1, 2, 3}));
  r.readShort();
  r.readByte();
  try {
    r.readByte();
    FAIL() << "no error";
  } catch (const StreamError& e) {
    // The exact text is part of the contract: bytes left, then the total.
    EXPECT_STREQ(e.what(), " loi doc sbyte eof | con lai: 0 | tong: 3");
  }
  EXPECT_EQ(r.posRead, 3);
  // The plus sign turns each lambda into a plain function pointer, giving the list a single
  // element type.
  for (auto read : {+[](myReader& x) { x.readBool(); }, +[](myReader& x) { x.readUnsignedByte(); },
                    +[](myReader& x) { x.readUTF(); }})
    EXPECT_THROW(read(r), StreamError);
}

TEST(StreamReader, MultiBytePastTheEndLeavesThePosition) {
  myReader r(hex({1, 2, 3}));
  r.readByte();
  // Two bytes are left and four are needed. The whole width is checked first, so nothing is
  // consumed and `readShort` can still take both.
  EXPECT_THROW(r.readInt(), StreamError);
  EXPECT_THROW(r.readLong(), StreamError);
  EXPECT_EQ(r.posRead, 1);
  EXPECT_EQ(r.readShort(), 0x0203);
  EXPECT_THROW(r.readShort(), StreamError);
}

TEST(StreamReader, Strings) {
  // Bad UTF-8 never throws; it turns into U+FFFD. A sequence cut off at the end gives one
  // replacement, while overlong and surrogate forms give one for each byte.
  const struct {
    ByteArray bytes;
    std::string text;
  } cases[] = {
      {hex({0, 0}), ""},
      {hex({0, 3, 0xE1, 0xBA, 0xBF}), "ế"},
      {hex({0, 2, 'a', 0xFF}), "a\uFFFD"},                // invalid byte
      {hex({0, 3, 'a', 0xE1, 0xBA}), "a\uFFFD"},          // cut-off sequence: one replacement
      {hex({0, 2, 0xC0, 0x80}), "\uFFFD\uFFFD"},          // overlong
      {hex({0, 3, 0xED, 0xA0, 0x80}), "\uFFFD\uFFFD\uFFFD"},  // surrogate
  };
  for (const auto& c : cases) {
    myReader r(c.bytes);
    EXPECT_EQ(r.readUTF(), c.text);
    // All bytes announced by the length are consumed, even where they did not decode.
    EXPECT_EQ(r.available(), 0);
  }
  myWriter w;
  w.writeUTF("Xin chào Vũ trụ");
  myReader back(*w.getData());
  EXPECT_EQ(back.readStringUTF(), "Xin chào Vũ trụ");
}

TEST(StreamReader, BadStringLengths) {
  // The length is read as signed, so FF FF is -1 and not 65535.
  myReader negative(hex({0xFF, 0xFF, 'a'}));
  EXPECT_THROW(negative.readUTF(), StreamError);
  // A huge count over a short payload fails like running off the end, allocating nothing.
  myReader longer(hex({0x7F, 0xFF, 'a', 'b'}));
  try {
    longer.readUTF();
    FAIL() << "no error";
  } catch (const StreamError& e) {
    // The length asks for 32767 bytes where two exist. The message reports 0 left, as if those two
    // had been read.
    EXPECT_STREQ(e.what(), " loi doc sbyte eof | con lai: 0 | tong: 4");
  }
}

TEST(StreamReader, ArrayReads) {
  myReader r(hex({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ByteArray ten(10, 0x55);
  // Asking for ten bytes with nine left does nothing: no error, no bytes copied, no move. A caller
  // cannot tell from the call that the array was not filled.
  r.readFully(ten);
  EXPECT_EQ(ten, ByteArray(10, 0x55));
  EXPECT_EQ(r.available(), 9);
  ByteArray empty;
  r.readFully(empty);
  EXPECT_EQ(r.available(), 9);

  ByteArray two(2);
  r.readFully(two);
  EXPECT_EQ(two, hex({1, 2}));
  ByteArray three(3);
  EXPECT_EQ(r.read(three), 3);
  EXPECT_EQ(three, hex({3, 4, 5}));
  ByteArray slots(4, 0);
  // The second argument is the start in the array and the third the count, so the outer slots keep
  // their zeros.
  r.read(slots, 1, 2);
  EXPECT_EQ(slots, hex({0, 6, 7, 0}));
  r.read(slots, 0, 0);
  EXPECT_EQ(r.available(), 2);
  // Start 3 plus count 2 reaches past the four slots, although two bytes are left to read.
  EXPECT_THROW(r.read(slots, 3, 2), StreamError);
  ByteArray more(3);
  EXPECT_THROW(r.read(more), StreamError);  // byte by byte: runs off the end
}

TEST(StreamReader, MarkResetAndClose) {
  myReader r(hex({1, 2, 3}));
  r.readByte();
  // The number has no effect shown here: `reset` goes back to position 1 even though 999 exceeds
  // the data.
  r.mark(999);
  EXPECT_EQ(r.readShort(), 0x0203);
  r.reset();
  EXPECT_EQ(r.readByte(), 2);
  r.Close();
  EXPECT_EQ(r.available(), 0);
  EXPECT_THROW(r.readByte(), StreamError);
}

TEST(StreamMessage, CommandAndPayload) {
  // The command keeps the low eight bits: 300 - 256 = 44.
  EXPECT_EQ(Message(300).command, 44);
  EXPECT_EQ(Message(-28).command, -28);
  // Made without a payload, a message can only be written; made with one, it can only be read.
  // Using the other side throws.
  Message out(int8_t{-30});
  out.writer().writeShort(-1);
  EXPECT_THROW(out.reader(), StreamError);
  Message in(int8_t{-30}, *out.getData());
  EXPECT_THROW(in.writer(), StreamError);
  EXPECT_EQ(in.reader().readUnsignedShort(), 65535);
  in.cleanup();
}

TEST(StreamMessage, ReadLongFollowsTheSwitch) {
  ReadOptions options;
  options.longAsInt = true;
  const ByteArray payload = hex({0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 5});
  // The message keeps the address of the options and looks at them on each `readLong`, so they
  // must outlive it. With the switch on it takes four bytes and leaves 8 of 12; with it off, the
  // next call takes those eight.
  Message m(int8_t{1}, payload, &options);
  EXPECT_EQ(m.readLong(), -2);
  EXPECT_EQ(m.reader().available(), 8);
  options.longAsInt = false;  // the server switched it after the message arrived
  EXPECT_EQ(m.readLong(), 5);

  Message plain(int8_t{1}, payload);
  EXPECT_EQ(plain.readLong(), -8589934592);  // FF FF FF FE 00 00 00 00
  EXPECT_EQ(plain.reader().available(), 4);
  Message viaReader(int8_t{1}, payload, &options);
  options.longAsInt = true;
  EXPECT_EQ(viaReader.reader().readLong(), -8589934592);  // the reader's own is always 8
}

// Puts one file inside `res` and one beside it, so a name that climbs out of `res` would reach a
// file that really exists.
class StreamResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    root = std::filesystem::temp_directory_path() / ("kvo-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "res" / "mymap");
    using namespace std::string_literals;
    // The `s` suffix is needed because the content starts with a zero byte, at which a plain
    // literal would end and write nothing.
    std::ofstream(root / "res" / "mymap" / "1", std::ios::binary) << "\x00\x02hi"s;
    std::ofstream(root / "secret", std::ios::binary) << "\x00\x02no"s;
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(StreamResources, LoadsPackagedResources) {
  // The leading slash means the resource root, not the file system's root, and may be left out.
  DataInputStream in(root / "res", "/mymap/1");
  EXPECT_EQ(in.available(), 4);
  EXPECT_EQ(in.readUTF(), "hi");
  EXPECT_TRUE(DataInputStream::getResourceAsStream(root / "res", "mymap/1"));
}

TEST_F(StreamResources, MissingOrEscapingNamesYieldNothing) {
  // The constructor throws for an absent resource, while `getResourceAsStream` returns an empty
  // result.
  EXPECT_THROW(DataInputStream(root / "res", "/mymap/2"), StreamError);
  // Both names ending in `secret` point at an existing file, so they must be refused for where
  // they lead. `/mymap` exists too, but it is a directory.
  for (const char* name : {"/mymap/2", "/../secret", "mymap/../../secret", "", "/", "/mymap"})
    EXPECT_FALSE(DataInputStream::getResourceAsStream(root / "res", name)) << name;
}

TEST(StreamInput, ForwardsToTheReader) {
  DataInputStream in(hex({0xFF, 0x80, 0x00, 0x01, 0x7F}));
  // `read` gives the byte as 0 to 255, whereas `readByte` keeps its sign: 0x80 is -128.
  EXPECT_EQ(in.read(), 255);
  EXPECT_EQ(in.readByte(), -128);
  EXPECT_EQ(in.readShort(), 1);
  EXPECT_EQ(in.readUnsignedByte(), 127);
  in.close();
  EXPECT_EQ(in.available(), 0);
}

}  // namespace
}  // namespace kvo
