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
std::optional<std::string> checkCharacterName(std::string_view name);

}  // namespace kvo::server
