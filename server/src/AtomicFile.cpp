/*
 * Passes the write to the platform's function and turns its false return into an exception
 * carrying the error text.
 */
#include "AtomicFile.h"

#include <stdexcept>
#include <string>

#include "platform/base/AtomicFile.h"

namespace kvo::server {

void writeFileAtomically(const std::filesystem::path& target, std::string_view content) {
  std::string error;
  if (!kvo::writeFileAtomically(target, content, &error)) throw std::runtime_error(error);
}

}  // namespace kvo::server
