#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/base/mSystem.h"

extern char** environ;

namespace kvo {

bool isOpenableUrl(std::string_view url) {
  constexpr size_t MAX_URL = 2048;
  if (url.size() > MAX_URL) return false;
  std::string_view rest;
  if (url.substr(0, 7) == "http://") {
    rest = url.substr(7);
  } else if (url.substr(0, 8) == "https://") {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;  // a host is required
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;  // spaces and control characters
  }
  return true;
}

bool launchBrowser(const std::string& url) {
  // "--" is not understood by xdg-open; the URL is one argv entry and starts with http,
  // so it can never be taken for an option.
  std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    mSystem::warn(std::string("openUrl: cannot start xdg-open: ") + std::strerror(rc));
    return false;
  }
  // Reap it off the main thread so no zombie is left and the frame never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace kvo
