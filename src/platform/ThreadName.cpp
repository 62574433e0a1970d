/*
 * Sets and reads the calling thread's name; pthread_setname_np refuses names over 15 bytes, so
 * longer ones are cut first.
 */
#include "platform/ThreadName.h"

#include <pthread.h>

namespace kvo {

void setCurrentThreadName(std::string_view name) {
  const std::string shortName(name.substr(0, 15));
  pthread_setname_np(pthread_self(), shortName.c_str());
}

std::string currentThreadName() {
  char buffer[64] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
  return buffer;
}

}  // namespace kvo
