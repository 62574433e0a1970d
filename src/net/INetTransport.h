#pragma once
// Byte transport under the game session. One object serves one connection attempt: it is
// created just before Connect and dropped after Close.
//
// Failures are raised as NetError (ThieuDuLieuException only by a transport whose
// CoLuongRieng is false). Close may be called from any thread and makes a read blocked on
// another thread fail.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvo {

class INetTransport {
 public:
  virtual ~INetTransport() = default;

  // Opens the connection; returns when it is usable.
  virtual void Connect(const std::string& host, int cong) = 0;
  // The connection is believed open.
  virtual bool IsOpen() const = 0;
  // True: reads may block, so the session reads on a thread of its own.
  virtual bool CoLuongRieng() const = 0;
  // An indication of received bytes not yet read (TcpTransport: 0 or 1, not a count).
  virtual int Available() = 0;
  // Remembers the current read position / returns to it, if one is remembered.
  virtual void Mark() = 0;
  virtual void Rollback() = 0;
  // Next received byte; the end of the stream is an error.
  virtual int8_t ReadSByte() = 0;
  // Next n received bytes (TcpTransport returns fewer when the stream ended first).
  virtual std::vector<uint8_t> ReadBytes(int n) = 0;
  // Queues soByte bytes of khung from index viTri; a range outside khung is an error.
  virtual void Write(std::span<const uint8_t> khung, int viTri, int soByte) = 0;
  // Pushes everything queued to the peer.
  virtual void Flush() = 0;
  // Releases the connection; never raises.
  virtual void Close() noexcept = 0;
  // The bytes travel encrypted (a TLS handshake succeeded on this connection).
  virtual bool MaHoa() const { return false; }
};

}  // namespace kvo
