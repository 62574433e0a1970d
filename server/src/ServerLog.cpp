/*
 * Turns each admitted line into escaped, tagged text and hands it to the sink or stderr. write
 * filters by level, escapes, then takes the lock under which admit counts repeats by shape and
 * emit puts the line out. The windows have no timer: admit closes an expired one when the next
 * enabled line arrives.
 */
#include "ServerLog.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace kvo::server {

namespace {

constexpr size_t MAX_SHAPES = 1000;  // per window; more distinct ones share one count

// The line with every run of digits as one '#': connection numbers, ports and counts differ
// between repeats of one event.
std::string shapeOf(std::string_view line) {
  // "port 14445" and "port 80" both become "port #".
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (out.empty() || out.back() != '#') out += '#';
    } else {
      out += c;
    }
  }
  return out;
}

void appendHex(std::string& out, unsigned value, int digits) {
  static constexpr char hex[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += hex[(value >> (4 * i)) & 15];
}

}  // namespace

std::string escapeLogText(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    const auto third = i + 2 < line.size() ? static_cast<unsigned char>(line[i + 2]) : 0;
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      appendHex(out, c, 2);
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // C1 controls
      out += "\\u";
      appendHex(out, next, 4);
      ++i;
    } else if (c == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {  // line, paragraph separators
      out += "\\u";
      appendHex(out, 0x2000u | (third - 0x80u), 4);
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

ServerLog::ServerLog(LogLevel level)
    : level_(level), clock_([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {}

void ServerLog::emit(std::string_view text) const {
  if (sink_)
    sink_(text);
  else
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

bool ServerLog::admit(std::string_view line, int64_t now) const {
  if (now - windowStart_ >= WINDOW_MS) {
    for (const auto& [shape, left] : left_)
      emit("[server] (" + std::to_string(left.second) + " more lines like \"" + left.first + "\" left out in " +
           std::to_string(WINDOW_MS / 1000) + " s)");
    left_.clear();
    seen_.clear();
    windowStart_ = now;
  }
  std::string shape = shapeOf(line);
  // Once the table is full, new shapes all count under the empty one, which bounds the memory;
  // known shapes keep their own count.
  if (seen_.size() >= MAX_SHAPES && !seen_.count(shape)) shape.clear();
  if (++seen_[shape] <= REPEATS_PER_WINDOW) return true;
  auto& left = left_[shape];
  // The first line left out serves as the example in the summary.
  if (left.second++ == 0) left.first = shape.empty() ? std::string("(various)") : std::string(line);
  return false;
}

void ServerLog::write(LogLevel level, std::string_view line) const {
  if (!enabled(level)) return;
  // Indexed by the LogLevel value, so the order must match the enum.
  static constexpr std::string_view tags[] = {"[server] ERROR ", "[server] WARN ", "[server] ", "[server] debug "};
  const std::string escaped = escapeLogText(line);
  // Guards the counters and the output order. The sink runs under this lock, so it must not log to
  // the same ServerLog.
  std::lock_guard lock(mutex_);
  if (!admit(escaped, clock_())) return;
  std::string text(tags[static_cast<int>(level)]);
  text += escaped;
  emit(text);
}

}  // namespace kvo::server
