#pragma once
// What differs between the two variants: everything else is the same code.
#include <cstdint>
#include <string>

namespace kvo {

enum class TabType : int32_t { Tab1 = 0, Tab2 = 1 };

struct VariantInfo {
  TabType tab;
  std::string sceneName;      // "KVOL" or "KVOL1"
  std::string recordSuffix;   // "Tab1" or "Tab2"
  std::string switchCaption;  // the variant switch button's caption
  int switchTarget;           // index passed to Management::ChangeTab by that button

  static VariantInfo forTab(TabType tab);
};

}  // namespace kvo
