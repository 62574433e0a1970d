/*
 * Simulates a network connection in memory, with the test and the transport sharing one
 * ScriptedWire. The test appends input with feed, and reads consume it by moving readPos, so
 * nothing is erased and a rollback stays possible. Written bytes pile up in out. The wire's
 * condition variable is signalled on feed, connect and close. ScriptedNetwork makes one wire per
 * transport and keeps it for the test to find.
 */
#include "protocol/support/ScriptedTransport.h"

#include <chrono>

#include "net/NetError.h"
#include "net/ThieuDuLieuException.h"

namespace kvo::test {

void ScriptedWire::feed(const std::vector<int8_t>& bytes) {
  {
    std::lock_guard lock(mutex);
    in.insert(in.end(), bytes.begin(), bytes.end());
  }
  changed.notify_all();
}

std::vector<int8_t> ScriptedWire::written() {
  std::lock_guard lock(mutex);
  return std::vector<int8_t>(out.begin(), out.end());
}

void ScriptedTransport::Connect(const std::string&, int) {
  std::unique_lock lock(wire_->mutex);
  // Counted before any refusal, so connects includes the attempts that fail.
  ++wire_->connects;
  wire_->changed.notify_all();
  if (wire_->failConnect) throw NetError("refused by the script");
  // The wait releases the mutex, which lets Close in from another thread. This path never
  // connects; it ends in NetError.
  if (wire_->blockConnect) {
    wire_->changed.wait(lock, [&] { return wire_->closed; });
    throw NetError("closed while connecting");
  }
}

bool ScriptedTransport::IsOpen() const {
  std::lock_guard lock(wire_->mutex);
  return !wire_->closed;
}

int ScriptedTransport::Available() {
  std::lock_guard lock(wire_->mutex);
  return static_cast<int>(wire_->in.size() - wire_->readPos);
}

void ScriptedTransport::Mark() {
  std::lock_guard lock(wire_->mutex);
  wire_->mark = static_cast<long>(wire_->readPos);
}

void ScriptedTransport::Rollback() {
  std::lock_guard lock(wire_->mutex);
  // mark is -1 until Mark is called, so an earlier Rollback does nothing. With a mark at 4 and two
  // bytes read since, readPos goes from 6 back to 4.
  if (wire_->mark >= 0) wire_->readPos = static_cast<size_t>(wire_->mark);
}

// The caller holds the lock and moves readPos only after this returns, so a throw consumes
// nothing.
void ScriptedTransport::need(std::unique_lock<std::mutex>& lock, size_t n) {
  auto ready = [&] { return wire_->in.size() - wire_->readPos >= n; };
  if (!ownThread_) {
    if (!ready()) throw ThieuDuLieuException();
    return;
  }
  wire_->changed.wait(lock, [&] {
    return ready() || (wire_->closed && !wire_->readsSurviveClose);
  });
  // Looks at the byte count and not at closed: with 4 bytes unread after a close, a read of 2
  // succeeds and a read of 5 throws.
  if (!ready()) throw NetError("closed");
}

int8_t ScriptedTransport::ReadSByte() {
  std::unique_lock lock(wire_->mutex);
  need(lock, 1);
  return static_cast<int8_t>(wire_->in[wire_->readPos++]);
}

std::vector<uint8_t> ScriptedTransport::ReadBytes(int n) {
  std::unique_lock lock(wire_->mutex);
  // Without this check a negative n would become a huge size_t in need.
  if (n <= 0) return {};
  need(lock, static_cast<size_t>(n));
  std::vector<uint8_t> out(wire_->in.begin() + static_cast<long>(wire_->readPos),
                           wire_->in.begin() + static_cast<long>(wire_->readPos) + n);
  wire_->readPos += static_cast<size_t>(n);
  return out;
}

void ScriptedTransport::Write(std::span<const uint8_t> khung, int viTri, int soByte) {
  std::lock_guard lock(wire_->mutex);
  wire_->out.insert(wire_->out.end(), khung.begin() + viTri, khung.begin() + viTri + soByte);
}

void ScriptedTransport::Close() noexcept {
  {
    std::lock_guard lock(wire_->mutex);
    wire_->closed = true;
  }
  wire_->changed.notify_all();
}

// The returned function captures this, so the network object must outlive it.
std::function<std::unique_ptr<INetTransport>(GiaoThucMang)> ScriptedNetwork::factory() {
  return [this](GiaoThucMang) -> std::unique_ptr<INetTransport> {
    auto wire = std::make_shared<ScriptedWire>();
    // Runs before the wire is published or connected, so flags such as failConnect are in place in
    // time.
    if (setup_) setup_(*wire);
    {
      std::lock_guard lock(mutex_);
      wires_.push_back(wire);
    }
    changed_.notify_all();
    return std::make_unique<ScriptedTransport>(wire, ownThread_);
  };
}

size_t ScriptedNetwork::attempts() {
  std::lock_guard lock(mutex_);
  return wires_.size();
}

std::shared_ptr<ScriptedWire> ScriptedNetwork::wire(size_t i) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(3), [&] { return wires_.size() > i; });
  // After a timeout the index may still be out of range, and the caller gets null.
  return i < wires_.size() ? wires_[i] : nullptr;
}

}  // namespace kvo::test
