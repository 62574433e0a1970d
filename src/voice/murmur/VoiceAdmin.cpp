/*
 * Runs blocking admin requests over one ServerSession, all on the calling thread. A request sends
 * its message and then polls in waitFor() until the session's tables or a stored answer show the
 * result. The listener callbacks run inside those polls and only store the latest ACL, denial or
 * close reason; a request that reads a stored answer clears it before sending, so an old one is
 * not taken for new. connect() has to come first, as session() throws without a live connection.
 */
#include "voice/murmur/VoiceAdmin.h"

#include <algorithm>
#include <chrono>

namespace kvo::murmur {

namespace {

// A steady clock, so deadlines and ping times do not jump when the system time is set.
int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void addEntry(pb::ACL& acl, const std::string& group, uint32_t grant, uint32_t deny, bool applySubs) {
  auto* entry = acl.add_acls();
  entry->set_apply_here(true);
  entry->set_apply_subs(applySubs);
  entry->set_group(group);
  entry->set_grant(grant);
  entry->set_deny(deny);
}

constexpr int64_t kResendMs = 1500;
constexpr int kChangeAttempts = 3;

// Takes the channel's own entries whose group is "#" plus at least one character. Sorting makes
// two lists comparable whatever their order: "all", "#b", "#a" gives "#a", "#b".
std::vector<std::string> tokenGroupsOf(const pb::ACL& acl) {
  std::vector<std::string> groups;
  for (const auto& entry : acl.acls()) {
    if (!entry.inherited() && entry.group().size() > 1 && entry.group()[0] == '#') groups.push_back(entry.group());
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

}  // namespace

VoiceAdmin::VoiceAdmin(VoiceServerAddress address, std::string superUserPassword, ControlChannelOptions options)
    : address_(std::move(address)), password_(std::move(superUserPassword)), options_(std::move(options)) {}

VoiceAdmin::~VoiceAdmin() = default;

// The reference holds until connect() replaces the session.
ServerSession& VoiceAdmin::session() {
  if (!session_ || session_->closed()) {
    throw VoiceAdminError("voice server admin connection is down" + (closedReason_.empty() ? "" : ": " + closedReason_));
  }
  return *session_;
}

void VoiceAdmin::connect(int timeoutMs) {
  closedReason_.clear();
  // Replaces any earlier session, so this also serves to reconnect. The cast is made here because
  // the Listener base is private and make_unique could not convert to it.
  session_ = std::make_unique<ServerSession>(address_, options_, Credentials{"SuperUser", password_, {}},
                                             static_cast<ServerSession::Listener&>(*this), steadyMs());
  waitFor([this] { return session_->synced(); }, timeoutMs, "sign-in as SuperUser");
}

void VoiceAdmin::keepAlive() {
  // Does not throw on a closed connection, unlike session(); connected() tells the caller.
  if (session_) session_->poll(steadyMs());
}

// Polls at least once before looking at the clock, so an answer that has already arrived counts
// even with a timeout of 0. done runs right after session() has checked the connection, so it may
// use session_ directly.
void VoiceAdmin::waitFor(const std::function<bool()>& done, int timeoutMs, const std::string& what) {
  const int64_t end = steadyMs() + timeoutMs;
  for (;;) {
    session().poll(steadyMs());
    session();  // raises once the poll found the connection closed
    if (done()) return;
    const int64_t left = end - steadyMs();
    if (left <= 0) throw VoiceAdminError("voice server did not confirm " + what + " in time");
    // Waits at most 100 ms at a time, so that pings and timed work inside done, such as the resend
    // in queryAcl(), still run while nothing arrives.
    session_->waitForActivity(static_cast<int>(left < 100 ? left : 100));
  }
}

std::optional<uint32_t> VoiceAdmin::findRoomChannel(const std::string& name) const {
  if (!session_) return std::nullopt;
  return session_->findChannel(0, name);
}

uint32_t VoiceAdmin::ensureRoomChannel(const std::string& name, int timeoutMs) {
  // An existing channel is returned as it is, with its ACL untouched.
  if (auto id = session().findChannel(0, name)) return *id;
  pb::ChannelState create;
  create.set_parent(0);
  create.set_name(name);
  create.set_temporary(false);
  lastDenied_.reset();
  session().send(ControlType::ChannelState, create);
  // Ends on either outcome, so a refusal is reported at once instead of as a timeout.
  waitFor([&] { return lastDenied_ || session_->findChannel(0, name); }, timeoutMs, "the room channel " + name);
  if (lastDenied_) throw VoiceAdminError("voice server refused to make channel " + name + ": " + lastDenied_->reason());
  const uint32_t id = *session_->findChannel(0, name);
  // With no tokens the ACL holds only the entry that shuts out "all", so the new room starts
  // closed.
  setRoomTokens(id, {}, timeoutMs);
  return id;
}

pb::ACL VoiceAdmin::queryAcl(uint32_t channelId, int timeoutMs) {
  pb::ACL query;
  query.set_channel_id(channelId);
  query.set_query(true);
  lastAcl_.reset();
  session().send(ControlType::ACL, query);
  // A server that limits message rates drops what comes too fast, without a word: ask again.
  int64_t askedAt = steadyMs();
  waitFor(
      [&] {
        // An ACL of another channel does not end the wait. With the default 10 s the question is
        // repeated about six times.
        if (lastAcl_ && lastAcl_->channel_id() == channelId) return true;
        if (steadyMs() - askedAt >= kResendMs) {
          askedAt = steadyMs();
          session_->send(ControlType::ACL, query);
        }
        return false;
      },
      timeoutMs, "the ACL of a channel");
  return *lastAcl_;
}

void VoiceAdmin::setRoomTokens(uint32_t channelId, const std::vector<std::string>& tokens, int timeoutMs) {
  pb::ACL acl;
  acl.set_channel_id(channelId);
  acl.set_inherit_acls(false);
  acl.set_query(false);
  // The server applies entries in order and later ones override, so the denial for "all" must
  // precede the token entries. It denies 0x4 | 0x8 = 0xC; each token is granted 0x2 | 0x4 | 0x8 =
  // 0xE.
  addEntry(acl, "all", 0, perm::Enter | perm::Speak, true);
  for (const auto& token : tokens) addEntry(acl, "#" + token, perm::Traverse | perm::Enter | perm::Speak, 0, true);
  // The server does not answer a change; the query after it shows it was taken (a change
  // dropped by a rate limit is sent again).
  for (int attempt = 0; attempt < kChangeAttempts; ++attempt) {
    // Cleared before the change and not by queryAcl(), so a denial of the change is still there
    // after the query. Each attempt has its own timeout, so the call can last up to three times
    // timeoutMs.
    lastDenied_.reset();
    session().send(ControlType::ACL, acl);
    const pb::ACL now = queryAcl(channelId, timeoutMs);
    if (lastDenied_) throw VoiceAdminError("voice server refused the ACL: " + lastDenied_->reason());
    if (tokenGroupsOf(now) == tokenGroupsOf(acl)) return;
  }
  throw VoiceAdminError("voice server did not keep the room's tokens");
}

void VoiceAdmin::denySpeakInRoot(int timeoutMs) {
  // An ACL message replaces the channel's whole list, so the present groups and entries are read
  // first and sent back with the new one. Inherited ones are left out, as they are not the
  // channel's own.
  const pb::ACL current = queryAcl(0, timeoutMs);
  pb::ACL acl;
  acl.set_channel_id(0);
  acl.set_inherit_acls(current.inherit_acls());
  acl.set_query(false);
  for (const auto& group : current.groups()) {
    if (group.inherited()) continue;
    auto* kept = acl.add_groups();
    kept->set_name(group.name());
    kept->set_inherit(group.inherit());
    kept->set_inheritable(group.inheritable());
    for (auto id : group.add()) kept->add_add(id);
    for (auto id : group.remove()) kept->add_remove(id);
  }
  for (const auto& entry : current.acls()) {
    if (entry.inherited()) continue;
    if (entry.group() == "all" && entry.apply_here() && (entry.deny() & perm::Speak)) return;  // already there
    *acl.add_acls() = entry;
  }
  // Added last so that it overrides earlier entries, and without applySubs, so the rooms below the
  // root keep their own Speak rules.
  addEntry(acl, "all", 0, perm::Speak, false);
  session().send(ControlType::ACL, acl);
  queryAcl(0, timeoutMs);
}

void VoiceAdmin::removeChannel(uint32_t channelId, int timeoutMs) {
  pb::ChannelRemove remove;
  remove.set_channel_id(channelId);
  session().send(ControlType::ChannelRemove, remove);
  // A channel that is not in the table counts as removed at the first poll.
  waitFor([&] { return !session_->channels().contains(channelId); }, timeoutMs, "the removal of a channel");
}

// On a closed connection the poll does nothing and the last known table is used.
std::vector<std::string> VoiceAdmin::usersIn(uint32_t channelId) {
  std::vector<std::string> names;
  if (!session_) return names;
  keepAlive();
  for (const auto& [id, user] : session_->users()) {
    if (user.channel == channelId) names.push_back(user.name);
  }
  return names;
}

void VoiceAdmin::onAcl(const pb::ACL& acl) { lastAcl_ = acl; }

void VoiceAdmin::onPermissionDenied(const pb::PermissionDenied& denied) { lastDenied_ = denied; }

void VoiceAdmin::onClosed(const std::string& reason, std::optional<uint32_t>) { closedReason_ = reason; }

}  // namespace kvo::murmur
