/*
 * Builds each variant's settings; switchTarget is the other tab's index, 1 for Tab1.
 */
#include "shell/VariantInfo.h"

namespace kvo {

VariantInfo VariantInfo::forTab(TabType tab) {
  if (tab == TabType::Tab1) return {TabType::Tab1, "KVOL", "Tab1", "Đổi\nTab 2", 1};
  return {TabType::Tab2, "KVOL1", "Tab2", "Đổi\nTab 1", 0};
}

}  // namespace kvo
