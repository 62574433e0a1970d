#pragma once
// The account and character name rules, checked again on the server (a client may skip
// them). Each check returns the Vietnamese text the player sees, or nothing when the input
// passes.
#include <optional>
#include <string>
#include <string_view>

namespace kvo::server {

// Longest account name, password and character name the server stores, in bytes.
inline constexpr size_t MAX_ACCOUNT_NAME_BYTES = 64;
inline constexpr size_t MAX_PASSWORD_BYTES = 64;

std::optional<std::string> checkRegistration(std::string_view user, std::string_view password);
// Also refuses control and format characters and every space but the plain one, so two
// names that look alike cannot both be taken.
std::optional<std::string> checkCharacterName(std::string_view name);

// What account names are compared by: ASCII letters in lower case.
std::string accountNameKey(std::string_view name);
// What character names are compared by: the NFKC case-folded form (ICU), so "Nạn Nhân",
// "NẠN NHÂN" and the decomposed spelling are one name.
std::string characterNameKey(std::string_view name);

}  // namespace kvo::server
