/*
 * Gives each dispatcher test its own model over a scratch directory, with a recording session and
 * client in place of the real ones, and deletes that directory at the end.
 */
#include "protocol/support/HandlerHarness.h"

#include <unistd.h>

#include <atomic>

#include "storage/KhoDuLieu.h"

namespace kvo::test::dispatch {

namespace {

std::filesystem::path freshRoot() {
  static std::atomic<int> counter{0};
  auto root = std::filesystem::temp_directory_path() /
              ("kvo-handlers-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A process id can come round again, so leftovers under the same name go before the new tree is
  // made.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "data");
  std::filesystem::create_directories(root / "res");
  return root;
}

}  // namespace

Harness::Harness()
    : root_(freshRoot()),
      tileMap(root_ / "res"),
      mapState(world, tileMap),
      service(world),
      rms_(std::make_unique<Rms>("Tab1", std::make_shared<KhoDuLieu>(root_ / "data", nullptr))),
      controller(Model{world, mapState, tileMap, popUps, bgItemImages, [this]() -> Rms& { return *rms_; }},
                 Outbox{service, client}) {
  service.setSession(&sent);
  controller.setStage(Stage::InGame);
  mSystem::resetLogLoiNong();
}

Harness::~Harness() {
  // The error_code overload keeps a failed delete from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace kvo::test::dispatch
