// The game's client on a scripted server.
#include <cstring>

#include "net/netclient.h"
#include "tests/net_room/scripted_server.h"

bool ConnectGameClient(ScriptedServer& server, const char* id, uint8_t channelType) {
  CNetClient& c = g_netClient;
  c.Init();
  c.waitMode = NET_WAIT_POLL;
  if (c.ConnectDotted("127.0.0.1", server.port()) != 1 || !server.WaitConnected(5000)) return false;
  std::strncpy(c.ownId, id, sizeof c.ownId - 1);
  // No login or join is exchanged: the id, state and channel are simply set, so the script sees
  // only the messages the test itself brings about.
  c.state = NET_STATE_IN_CHANNEL;
  c.channel = ChannelInfo{};
  c.channel.type = channelType;
  return true;
}
