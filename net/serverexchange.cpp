/*
 * Performs one blocking request and reply over a socket object made for that call alone.
 * NetServerExchange owns the socket and closes it whichever way Exchange ends, so Exchange can
 * return early from any step. The cancel callback is polled between steps and during the waits,
 * but not inside the service check. *result is written only on success.
 */
#include "net/serverexchange.h"

#include <cstring>
#include <memory>
#include <new>

#include "library/packetsocket.h"

// Keeps the payload copy behind the header inside the packet buffer, given the length test in
// Exchange.
static_assert(NET_EXCHANGE_MAX_REQUEST == PACKET_BUFFER_SIZE - NET_HEADER_SIZE, "the request fills the packet");

namespace {

// Waits in one-second selects for flag, testing for a cancel before each:
// 0 ready, 257 failed or out of steps, 258 cancelled.
int WaitReady(CPacketSocket& s, DWORD flag, const std::function<bool()>& cancelled) {
  for (DWORD step = 0; step < NET_EXCHANGE_WAIT_STEPS; ++step) {
    if (cancelled()) return NET_EXCHANGE_CANCELLED;
    int ready = s.Select(flag | PSS_TIMEOUT, 1);
    if (ready < 0) return NET_EXCHANGE_FAILED;
    if (ready & (int)flag) return NET_EXCHANGE_OK;
  }
  // A cancel that arrives during the last select is still reported as a cancel, not as a timeout.
  return cancelled() ? NET_EXCHANGE_CANCELLED : NET_EXCHANGE_FAILED;
}

int Exchange(CPacketSocket& s, WORD requestId, const void* data, DWORD length, WORD replyId,
             const std::function<bool()>& cancelled, const char* host, WORD* result) {
  if (!host || !result || length > NET_EXCHANGE_MAX_REQUEST || (length && !data)) return NET_EXCHANGE_FAILED;
  s.headerSize = NET_HEADER_SIZE;
  if (s.Connect(host, NET_PORT_REGISTRATION) != 0) return NET_EXCHANGE_FAILED;
  if (cancelled()) return NET_EXCHANGE_CANCELLED;
  NetServiceHeader service = NetServiceHeaderMake();
  if (s.Request(CSM_CHECK_SERVICE, &service, sizeof service, CSM_CHECK_SERVICE_RESULT, NET_SERVICE_WAIT_STEPS,
                nullptr) != 0)
    return NET_EXCHANGE_FAILED;
  if (cancelled()) return NET_EXCHANGE_CANCELLED;
  // The length field counts the payload without the header; the limit of 8192 tested above keeps
  // the cast to WORD lossless.
  NetPacketHeader header{requestId, 0, 0, (WORD)length};
  std::memcpy(s.packet, &header, sizeof header);
  if (length) std::memcpy(s.packet + NET_HEADER_SIZE, data, length);
  int rc = WaitReady(s, PSS_WRITE, cancelled);
  if (rc) return rc;
  if (s.Send() < 0) return NET_EXCHANGE_FAILED;
  rc = WaitReady(s, PSS_READ, cancelled);
  if (rc) return rc;
  // Two payload bytes are required because the result is read from them, low byte first: 01 02
  // gives 0x0201, or 513.
  if (s.Receive() < 0 || s.PacketType() != replyId || s.PayloadLength() < 2) return NET_EXCHANGE_FAILED;
  *result = (WORD)(s.packet[NET_HEADER_SIZE] | (s.packet[NET_HEADER_SIZE + 1] << 8));
  return NET_EXCHANGE_OK;
}

}  // namespace

int NetServerExchange(WORD requestId, const void* data, DWORD length, WORD replyId,
                      const std::function<bool()>& cancelled, const char* host, WORD* result) {
  std::unique_ptr<CPacketSocket> s(new (std::nothrow) CPacketSocket);
  if (!s) return NET_EXCHANGE_FAILED;
  int rc = Exchange(*s, requestId, data, length, replyId, cancelled, host, result);
  s->Close();
  return rc;
}
