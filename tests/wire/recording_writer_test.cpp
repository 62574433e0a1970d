// The writer behind --record: taps of several sessions write one file from their own
// threads, times never go backwards, and no secret reaches the bytes on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "wire/myWriter.h"
#include "wire/record/RecordingWriter.h"
#include "wire/record/Redaction.h"

namespace kvo::record {
namespace {

// Gives each test its own directory, so that files of tests running side by side do not collide.
class RecordingWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvo-rec-XXXXXX").string();
    // `mkdtemp` replaces the X's in the buffer it is given, so the text must be writable and `dir`
    // may be taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "session.kvorec";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Reads the raw bytes without parsing, so a search also sees text outside the payloads.
  std::string fileText() const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir, file;
  // Atomic because the test threads advance it while the writer reads it through the callback.
  std::atomic<int64_t> clock{1000};
};

TEST_F(RecordingWriterTest, TapsOfSeveralSessionsShareOneFile) {
  auto writer = RecordingWriter::create(file, Header{"0.1.0", 0, 1, 0}, [this] { return clock.load(); });
  constexpr int PER_THREAD = 200;
  std::vector<std::thread> threads;
  for (const Channel channel : {Channel{1, false}, Channel{1, true}}) {
    // The tap is made in the capture list, which runs on the main thread before the new thread
    // starts. The body must not use `channel`, whose loop variable may be gone by then.
    threads.emplace_back([&, tap = writer->tap(channel)] {
      tap->opened(0);
      for (int i = 0; i < PER_THREAD; ++i) {
        // Values above 127 wrap, so 199 becomes -57. The check at the end applies the same cast.
        const int8_t b = static_cast<int8_t>(i);
        tap->message(i % 2 ? Direction::ToServer : Direction::ToClient, 44, std::span(&b, 1));
        // Both threads move the one clock, so a time taken by one can already be old when the
        // other writes. The sorted check below would catch such a record landing late.
        clock += 1;
      }
      tap->closed(true);
    });
  }
  for (auto& t : threads) t.join();
  // Closed only after both threads have joined, so no tap is still in use. The error is asked for
  // afterwards, to include a failure during closing.
  writer->close();
  EXPECT_FALSE(writer->error().has_value());

  const Recording read = parseRecording(readRecordingFile(file));
  // Two sessions with 200 messages each plus an opening and a closing record make 404.
  ASSERT_EQ(read.records.size(), 2u * (PER_THREAD + 2));
  // Equal times count as sorted, because the comparison is strict.
  EXPECT_TRUE(std::is_sorted(read.records.begin(), read.records.end(),
                             [](const Record& a, const Record& b) { return a.timeMs < b.timeMs; }));
  // How the two sessions interleave is left to chance, so the order is checked within each
  // session.
  for (const bool second : {false, true}) {
    std::vector<const Record*> mine;
    for (const Record& r : read.records) {
      if (r.channel == Channel{1, second}) mine.push_back(&r);
    }
    ASSERT_EQ(mine.size(), PER_THREAD + 2u);
    EXPECT_EQ(mine.front()->event, Event::Opened);
    EXPECT_EQ(mine.back()->event, Event::ClosedByServer);
    // Message i sits at i + 1 because the opening record comes first: message 199 is `mine[200]`,
    // and the closing record is `mine[201]`.
    for (int i = 0; i < PER_THREAD; ++i) EXPECT_EQ(mine[i + 1]->payload, ByteArray{static_cast<int8_t>(i)});
  }
}

TEST_F(RecordingWriterTest, SecretsAreReplacedBeforeWriting) {
  auto writer = RecordingWriter::create(file, Header{"0.1.0", 0, 1, 0}, [] { return 0; });
  auto tap = writer->tap({1, false});
  myWriter login;
  login.writeByte(0);
  login.writeUTF("tai_khoan");
  login.writeUTF("Mat-Khau-9x!");
  login.writeUTF("0.1.0");
  // A last byte of 0 means an ordinary account, whose name is kept. With 1, a guest, the name
  // would be replaced too.
  login.writeByte(0);
  tap->message(Direction::ToServer, -29, *login.getData());
  myWriter guest;
  guest.writeUTF("khach_4711");
  tap->message(Direction::ToClient, -101, *guest.getData());
  // Closing comes before the file is read, so the search covers all that was written.
  writer->close();

  const std::string bytes = fileText();
  EXPECT_EQ(bytes.find("Mat-Khau-9x!"), std::string::npos);
  EXPECT_EQ(bytes.find("khach_4711"), std::string::npos);
  // The account name must be found, which proves that texts lie in the file as plain bytes and
  // that the two searches above could have found a secret.
  EXPECT_NE(bytes.find("tai_khoan"), std::string::npos);
  const Recording read = parseRecording(readRecordingFile(file));
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_TRUE(read.records[0].redacted);
  EXPECT_TRUE(read.records[1].redacted);
}

TEST_F(RecordingWriterTest, AFileThatCannotBeWrittenIsReported) {
  EXPECT_THROW(RecordingWriter::create(dir / "missing" / "x.kvorec", Header{}, [] { return 0; }), std::runtime_error);
  // `/dev/full` is a Linux device that opens normally but fails writes for lack of space. The
  // header must therefore really reach the device inside `create`, not wait in a buffer. Systems
  // without the device skip this part.
  if (std::filesystem::exists("/dev/full")) {
    try {
      RecordingWriter::create("/dev/full", Header{}, [] { return 0; });
      ADD_FAILURE() << "a full device took the header";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos);
    }
  }
}

TEST_F(RecordingWriterTest, TheFileIsPrivate) {
  // The writer is destroyed at the end of this statement, and the file it leaves is what gets
  // checked.
  RecordingWriter::create(file, Header{}, [] { return 0; });
  const auto perms = std::filesystem::status(file).permissions();
  // Only group and other bits are tested: mode 0600 passes, while 0644 leaves 044 and fails.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

}  // namespace
}  // namespace kvo::record
