/*
 * Makes one connection attempt on a background thread and leaves the outcome in an atomic, which
 * reads as Running until the attempt has succeeded or thrown.
 */
#include "net/WssTlsProbe.h"

#include "net/WsTransport.h"
#include "platform/base/mSystem.h"

namespace kvo {

WssTlsProbe::WssTlsProbe(std::string host, int port)
    : host_(std::move(host)), port_(port), transport_(std::make_unique<WsTransport>(true)) {
  // Started last, when the members the thread uses exist.
  thread_ = std::thread([this] {
    try {
      transport_->Connect(host_, port_);
      result_ = Result::Yes;
    } catch (const std::exception& e) {
      result_ = Result::No;
      mSystem::log("No WebSocket over TLS at " + host_ + ":" + std::to_string(port_) + ": " + e.what());
    }
    transport_->Close();
  });
}

WssTlsProbe::~WssTlsProbe() {
  transport_->Close();
  thread_.join();
}

}  // namespace kvo
