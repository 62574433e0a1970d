#pragma once
// Fills the interface text table in one go.
#include <string>

#include "text/mResources.h"

namespace kvo {

class T1 {
 public:
  // The few texts that are not fixed come from these.
  struct Sources {
    std::string linkWeb;                      // the operator's web site, ends goToWebForPassword
    std::string strModFunc = "Chức Năng MOD";  // the automation hub's caption
    int clientType = 4;                       // 7 selects the second set of race names
  };

  static void load(mResources& r, const Sources& sources);
};

}  // namespace kvo
