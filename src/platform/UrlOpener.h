#pragma once
// Opening web addresses: only http:// and https:// with no control characters or spaces;
// the browser is started directly (posix_spawnp), never through a shell.
#include <string>
#include <string_view>

namespace kvo {

bool isOpenableUrl(std::string_view url);
// Starts "xdg-open url"; false with the reason logged when that fails.
bool launchBrowser(const std::string& url);

}  // namespace kvo
