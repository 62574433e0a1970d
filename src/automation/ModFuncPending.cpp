#include "automation/ModFunc.h"
// The features the hub schedules and switches that later work builds (automatic items and
// the filter, boss focus and the zone sweep, the character automation, the go-back trip).
// Until then each says once in the log that it is not built yet.

namespace kvo {

void ModFunc::UseItemAuto() {
  if (!listItemAuto.empty()) notBuiltYet_("Automatic item use");
}
void ModFunc::DoFilter() { notBuiltYet_("The item filter"); }
void ModFunc::quayThuongDe() { notBuiltYet_("The automatic lucky wheel"); }
void ModFunc::AutoFocusBoss() { notBuiltYet_("Boss focus"); }
void ModFunc::DoBoss() { notBuiltYet_("The boss zone sweep"); }
void ModFunc::AutoPhaLe() { notBuiltYet_("Automatic star crystallizing"); }
void ModFunc::CollectAllThuongDe() { notBuiltYet_("The lucky wheel's chest emptying"); }
void ModFunc::GoBack() { notBuiltYet_("The go-back trip"); }

}  // namespace kvo
