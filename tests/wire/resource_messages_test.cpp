// The resource download's payloads read from bytes a peer chose: a list longer than its
// message, a count beyond any list, sizes that are negative or larger than what was sent.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "wire/messages/Resources.h"

namespace kvo::messages {
namespace {

// The case that writes nothing depends on the fallback, as the writer then has no array to give.
ByteArray bytesOf(const std::function<void(myWriter&)>& write) {
  myWriter w;
  write(w);
  return w.getData().value_or(ByteArray{});
}

// A count of zero or below reads as an empty list, and zero asks for every file. A positive count
// must be backed by that many entries: 3 with one entry sent is refused, and so is `SHRT_MAX` with
// none.
TEST(ResourceMessages, RequestsReadWhatTheyHoldAndRefuseWhatCannotBe) {
  const struct {
    const char* what;
    std::function<void(myWriter&)> write;
    bool refused;
    size_t indexes;
  } cases[] = {
      {"the count, no list", [](myWriter& w) { w.writeByte(resource::COUNT); }, false, 0},
      {"every file", [](myWriter& w) { w.writeByte(resource::FILES); w.writeShort(0); }, false, 0},
      {"two files", [](myWriter& w) { w.writeByte(resource::FILES); w.writeShort(2); w.writeShort(4); w.writeShort(9); }, false, 2},
      {"a negative count", [](myWriter& w) { w.writeByte(resource::FILES); w.writeShort(-5); }, false, 0},
      {"cut short", [](myWriter& w) { w.writeByte(resource::FILES); w.writeShort(3); w.writeShort(1); }, true, 0},
      {"no count", [](myWriter& w) { w.writeByte(resource::FILES); }, true, 0},
      {"an absurd count", [](myWriter& w) { w.writeByte(resource::FILES); w.writeShort(SHRT_MAX); }, true, 0},
      {"empty", [](myWriter&) {}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    myReader r(bytesOf(c.write));
    ResourceRequest request;
    if (c.refused) {
      EXPECT_THROW(request.read(r), StreamError);
      // A refused request may be half filled, so it is not looked at further.
      continue;
    }
    request.read(r);
    EXPECT_EQ(request.indexes.size(), c.indexes);
    // Compares requests and not bytes, since counts of 0 and -5 both give an empty list.
    EXPECT_EQ(decodeWhole<ResourceRequest>(encode(request)), request);
  }
}

TEST(ResourceMessages, AFileOrTrackLargerThanItsMessageIsRefused) {
  // Each message carries two data bytes, so 4 is just too large and -1 is no size at all.
  // `INT_MAX` would also expose a check that overflows by adding the size to a position, or a
  // buffer allocated before the size is checked.
  for (int32_t size : {-1, 4, INT_MAX}) {
    SCOPED_TRACE(size);
    myReader file(bytesOf([&](myWriter& w) {
      w.writeUTF("res/x2/a.png");
      w.writeInt(size);
      w.writeByte(1);
      w.writeByte(2);
    }));
    EXPECT_THROW(ResourceFile{}.read(file), StreamError);
    myReader music(bytesOf([&](myWriter& w) {
      w.writeUTF("yen");
      w.writeInt(size);
      w.writeByte(1);
      w.writeByte(2);
    }));
    EXPECT_THROW(MusicFile{}.read(music), StreamError);
  }
  // The same layout with a true size reads back whole, so the refusals above are due to the size
  // alone.
  const MusicFile track{"yen", {1, 2, 3}};
  EXPECT_EQ(decodeWhole<MusicFile>(encode(track)), track);
}

}  // namespace
}  // namespace kvo::messages
