#pragma once
// Message types of the voice server's control channel, and the permission bits of its ACLs.
#include <cstdint>

namespace kvo::murmur {

enum class ControlType : uint16_t {
  Version = 0,
  UDPTunnel = 1,
  Authenticate = 2,
  Ping = 3,
  Reject = 4,
  ServerSync = 5,
  ChannelRemove = 6,
  ChannelState = 7,
  UserRemove = 8,
  UserState = 9,
  BanList = 10,
  TextMessage = 11,
  PermissionDenied = 12,
  ACL = 13,
  QueryUsers = 14,
  CryptSetup = 15,
  ContextActionModify = 16,
  ContextAction = 17,
  UserList = 18,
  VoiceTarget = 19,
  PermissionQuery = 20,
  CodecVersion = 21,
  UserStats = 22,
  RequestBlob = 23,
  ServerConfig = 24,
  SuggestConfig = 25,
};

namespace perm {
inline constexpr uint32_t Write = 0x1;
inline constexpr uint32_t Traverse = 0x2;
inline constexpr uint32_t Enter = 0x4;
inline constexpr uint32_t Speak = 0x8;
inline constexpr uint32_t MakeChannel = 0x40;
inline constexpr uint32_t MakeTempChannel = 0x400;
}  // namespace perm

// PermissionDenied.type values we act on.
inline constexpr uint32_t kDenyPermission = 1;

// Our client's protocol version: 1.3.4, the server we run against.
inline constexpr uint32_t kProtocolVersion = (1u << 16) | (3u << 8) | 4u;

}  // namespace kvo::murmur
