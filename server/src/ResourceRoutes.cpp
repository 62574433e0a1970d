// The resource download (-74): the server has no files of its own kind to send, only the map
// music, so the count it announces is 0 and the list is the music tracks and the end. A
// connection gets the download once; asking again is ignored.
#include "World.h"
#include "wire/messages/Resources.h"

namespace kvo::server {

namespace {

namespace resource = messages::resource;

ByteArray withVersion(int8_t action, int32_t version) {
  myWriter w;
  w.writeByte(action);
  w.writeInt(version);
  return w.getData().value_or(ByteArray{});
}

void sendDownload(World& w, Player& p) {
  if (p.resourcesSent) {
    w.log().debug(p.peer->label() + ": asked for the resources again");
    return;
  }
  p.resourcesSent = true;
  const GameData& d = w.gameData();
  for (const ByteArray& music : d.musicFiles()) p.peer->send(toClient::RESOURCE, music);
  p.peer->send(toClient::RESOURCE, withVersion(resource::END, d.resourceVersion()));
}

void onResource(World& w, Player& p, myReader& in) {
  messages::ResourceRequest request;
  request.read(in);
  switch (request.action) {
    case resource::COUNT: {
      myWriter out;
      out.writeByte(resource::COUNT);
      out.writeShort(0);
      p.peer->send(toClient::RESOURCE, out.getData().value_or(ByteArray{}));
      break;
    }
    case resource::FILES:
      // Indexes name files of the announced list, which is empty: only the music goes.
      sendDownload(w, p);
      break;
    case resource::END:
      w.log().debug(p.peer->label() + ": resources received");
      break;
    default:
      w.log().debug(p.peer->label() + ": resource action " + std::to_string(request.action) + " ignored");
      break;
  }
}

}  // namespace

void offerResources(World& w, Player& p) {
  if (p.resourcesOffered) return;
  p.resourcesOffered = true;
  p.peer->send(toClient::RESOURCE, withVersion(resource::VERSION, w.gameData().resourceVersion()));
}

void addResourceRoutes(RouteTable& t) { t.add({toServer::RESOURCE, Route::NO_SUB, Stage::Fresh, &onResource}); }

}  // namespace kvo::server
