#pragma once
// An in-memory transport the test drives byte by byte. With ownThread false it behaves like
// a page-hosted WebSocket: reads never block and raise ThieuDuLieuException when bytes are
// missing (Mark/Rollback work). With ownThread true reads block until bytes arrive or the
// transport closes; readsSurviveClose keeps a blocked reader reading after Close, like a
// reader thread that has not noticed yet.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/GiaoThucMang.h"
#include "net/INetTransport.h"

namespace kvo::test {

struct ScriptedWire {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint8_t> in;
  size_t readPos = 0;
  long mark = -1;
  std::vector<uint8_t> out;
  bool closed = false;
  bool blockConnect = false;
  bool readsSurviveClose = false;
  bool failConnect = false;
  int connects = 0;

  void feed(const std::vector<int8_t>& bytes);
  std::vector<int8_t> written();
};

class ScriptedTransport : public INetTransport {
 public:
  ScriptedTransport(std::shared_ptr<ScriptedWire> wire, bool ownThread)
      : wire_(std::move(wire)), ownThread_(ownThread) {}

  void Connect(const std::string& host, int cong) override;
  bool IsOpen() const override;
  bool CoLuongRieng() const override { return ownThread_; }
  int Available() override;
  void Mark() override;
  void Rollback() override;
  int8_t ReadSByte() override;
  std::vector<uint8_t> ReadBytes(int n) override;
  void Write(std::span<const uint8_t> khung, int viTri, int soByte) override;
  void Flush() override {}
  void Close() noexcept override;

 private:
  // Waits (own thread) or raises (frame-driven) until n bytes are there.
  void need(std::unique_lock<std::mutex>& lock, size_t n);

  std::shared_ptr<ScriptedWire> wire_;
  bool ownThread_;
};

// Hands a fresh wire to every transport a session creates; the test reaches them by index.
class ScriptedNetwork {
 public:
  explicit ScriptedNetwork(bool ownThread, std::function<void(ScriptedWire&)> setup = {})
      : ownThread_(ownThread), setup_(std::move(setup)) {}
  std::function<std::unique_ptr<INetTransport>(GiaoThucMang)> factory();
  size_t attempts();
  // The wire of attempt i (0-based), waiting up to 3 s for it to exist.
  std::shared_ptr<ScriptedWire> wire(size_t i);

 private:
  bool ownThread_;
  std::function<void(ScriptedWire&)> setup_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<ScriptedWire>> wires_;
};

}  // namespace kvo::test
