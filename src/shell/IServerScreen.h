#pragma once
// What the canvas's connection handling needs from the server screen, which a later feature
// builds. Without one, a reset returns to the splash screen.
#include <cstdint>
#include <string>

namespace kvo {

class mScreen;

class IServerScreen {
 public:
  virtual ~IServerScreen() = default;
  virtual mScreen& screen() = 0;
  // Host and port of the selected entry.
  virtual std::string selectedHost() const = 0;
  virtual int selectedPort() const = 0;
  // Main session connected: connection-test state 2 and the selection stored.
  virtual void onMainConnected() = 0;
  virtual void setTestConnect(int state) = 0;
  // Abandons the pending connection attempt and shows the screen again.
  virtual void cancel() = 0;
  // Marks and selects the next untried server; false when all were tried.
  virtual bool thuMayChuKeTiep() = 0;
  virtual bool isWait() const = 0;
  virtual bool waitToLogin() const = 0;
  virtual void clearWait() = 0;
  virtual bool isGetData() const = 0;
  // Shown again after a failure on it: flagged for reload and made current.
  virtual void reloadAndShow() = 0;
  virtual void resetDeadConnections() = 0;
  // The attempt of this screen was refused or ended at once: it is tried again after a pause.
  virtual void attemptFailed() = 0;
  // After the reset to it: dead count 0, test state -1, reload and auto-connect on.
  virtual void afterReset() = 0;
  // The canvas's "resources are in" (DATA_DOWNLOADED) and "log in again" (RETRY_LOGIN)
  // actions, after the dialog closed.
  virtual void onCanvasAction(int32_t idAction) = 0;
};

}  // namespace kvo
