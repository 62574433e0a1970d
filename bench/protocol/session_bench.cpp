// Receiving cost of the game framing: unscramble + unframe + Message creation for a stream
// of 64-byte and 1 KiB messages, against a baseline that only XORs the same bytes with the
// key; and the round trip of 10,000 small messages through a loopback peer.
//
// Read the first as the ratio BM_Receive/BM_XorOnly at the same size (same run).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "wire/FrameDecoder.h"
#include "wire/Framing.h"
#include "protocol/IMessageHandler.h"
#include "wire/Message.h"
#include "wire/Scrambler.h"
#include "protocol/Session_ME.h"
// The loopback peer is test support with no library of its own.
#include "protocol/support/LoopbackPeer.cpp"

namespace kvo {
namespace {

constexpr int MESSAGES = 1000;
constexpr size_t SOCKET_READ = 16 * 1024;  // bytes handed over per read, as from a socket

const std::vector<int8_t>& benchKey() {
  static const std::vector<int8_t> key = chainKey(std::vector<int8_t>{0x21, 0x5A, -0x31, 0x07, 99});
  return key;
}

// MESSAGES frames of `size` payload bytes as the server sends them (scrambled).
std::vector<int8_t> stream(size_t size) {
  Scrambler server;
  server.setKey(benchKey());
  std::vector<int8_t> wire;
  const std::vector<int8_t> payload(size, 7);
  for (int i = 0; i < MESSAGES; ++i) {
    const auto frame = encodeFrame(-28, payload, server, Direction::ToClient);
    wire.insert(wire.end(), frame.begin(), frame.end());
  }
  return wire;
}

void BM_XorOnly(benchmark::State& state) {
  const std::vector<int8_t> wire = stream(static_cast<size_t>(state.range(0)));
  std::vector<int8_t> buffer(wire.size());
  for (auto _ : state) {
    Scrambler client;
    client.setKey(benchKey());
    buffer = wire;
    client.readKey(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_XorOnly)->Arg(64)->Arg(1024);

void BM_Receive(benchmark::State& state) {
  const std::vector<int8_t> wire = stream(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Scrambler client;
    client.setKey(benchKey());
    FrameDecoder decoder(Direction::ToClient, client);
    int received = 0;
    for (size_t at = 0; at < wire.size(); at += SOCKET_READ) {
      decoder.feed(std::span<const int8_t>(wire).subspan(at, std::min(SOCKET_READ, wire.size() - at)));
      while (auto frame = decoder.next()) {
        Message message(frame->command, std::move(frame->payload));
        benchmark::DoNotOptimize(message.dis.get());
        ++received;
      }
    }
    if (received != MESSAGES) state.SkipWithError("lost messages");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}
BENCHMARK(BM_Receive)->Arg(64)->Arg(1024);

class CountingHandler : public IMessageHandler {
 public:
  void onMessage(Message&) override { ++messages; }
  void onConnectOK(bool) override {}
  void onConnectionFail(bool) override {}
  void onDisconnected(bool) override {}
  int messages = 0;
};

// 10,000 small requests out, 10,000 echoes back through the frame pump.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  constexpr int ROUND_TRIP = 10000;
  test::LoopbackPeer::Options options;
  options.echo = true;
  test::LoopbackPeer peer(options);
  CountingHandler handler;
  Session_ME session;
  session.setHandler(&handler);
  session.connect("127.0.0.1", peer.port());
  if (!peer.waitKeyed()) {
    state.SkipWithError("no key exchange");
    return;
  }
  for (auto _ : state) {
    handler.messages = 0;
    for (int i = 0; i < ROUND_TRIP; ++i) {
      Message m(44);
      m.writer().writeInt(i);
      session.sendMessage(std::move(m));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (handler.messages < ROUND_TRIP && std::chrono::steady_clock::now() < deadline) {
      session.update();
      std::this_thread::yield();
    }
    if (handler.messages < ROUND_TRIP) state.SkipWithError("echoes missing");
  }
  state.SetItemsProcessed(state.iterations() * ROUND_TRIP);
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kvo
