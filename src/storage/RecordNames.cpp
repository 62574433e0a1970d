/*
 * Decides by name which records hold passwords: two exact names, or the passAo prefix followed by
 * digits only, so "passAo3" matches and "passAo" does not.
 */
#include "storage/RecordNames.h"

#include <algorithm>
#include <cctype>

namespace kvo::RecordNames {

bool isPasswordRecord(std::string_view name) {
  if (name == pass || name == accManager) return true;
  if (!name.starts_with(passAo)) return false;
  const std::string_view index = name.substr(passAo.size());
  return !index.empty() && std::all_of(index.begin(), index.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace kvo::RecordNames
