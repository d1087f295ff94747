// PacketSocket: a TCP connection that carries packets of a fixed-size header
// (4 or 8 bytes, the payload length in its last u16) and a payload, with
// one-request-one-reply exchanges waited for in one-second steps, a server
// side, a receive ring and a pump that notifies a window.
//
// Wire forms: an 8-byte header travels little-endian as it lies in the
// buffer; a 4-byte header is u16 type, u16 length, both big-endian on the
// wire (swapped in place when sent and after receipt).
#pragma once

#include "platform/base.h"
#include "platform/net.h"
#include "platform/ui.h"

constexpr DWORD PACKET_BUFFER_SIZE = 8200;
constexpr DWORD PACKET_QUEUE_SIZE = 16408;
constexpr DWORD PACKET_MAX_WINDOWS = 8;
constexpr WORD PACKET_END_MARKER = 0xFFFF;  // queued when the connection ends

enum PacketSocketError {
  PSE_SOCKET = 2,
  PSE_BIND = 3,
  PSE_CONNECT = 4,
  PSE_IO = 5,
  PSE_CLOSED = 6,
  PSE_TIMEOUT = 7,
  PSE_CANCELLED = 8,
};

enum PacketSelectFlags {
  PSS_READ = 1,
  PSS_WRITE = 2,
  PSS_EXCEPT = 4,
  PSS_TIMEOUT = 8,
};

class CPacketSocket {
 public:
  CPacketSocket();
  ~CPacketSocket();
  CPacketSocket(const CPacketSocket&) = delete;
  CPacketSocket& operator=(const CPacketSocket&) = delete;

  // host: a dotted address or a name; port 0xFFFFFFFF: host is a ready
  // 16-byte sockaddr. 0 connected, -1 (PSE_SOCKET, PSE_CONNECT).
  int Connect(const char* host, DWORD port);
  void Close();
  // The packet in the buffer, whole: bytes sent or -1.
  int Send();
  // One packet into the buffer, header and payload read until whole:
  // header size + length, or -1 (PSE_CLOSED, PSE_IO; a length that does not
  // fit the buffer is PSE_IO).
  int Receive();
  // Readiness bits (PSS_READ/WRITE/EXCEPT), 0 on time-out, -1 on error.
  int Select(DWORD flags, DWORD seconds);
  // Sends type and data with an 8-byte header and waits for the reply, each
  // half in up to waitSteps one-second selects: 0 (the reply is in the
  // buffer), PSE_IO, PSE_TIMEOUT, PSE_CANCELLED, or -1 for a reply of
  // another type (left in the buffer, lastError -1).
  int Request(WORD type, const void* data, DWORD length, WORD replyType, DWORD waitSteps, volatile int* cancel);
  int SendWhenWritable(WORD type, const void* data, DWORD length, DWORD waitSteps, volatile int* cancel);
  int ReceiveWhenReadable(DWORD waitSteps, volatile int* cancel);

  // Server side: 1/0; Accept gives a new object (NULL when accept failed).
  int Bind(DWORD port);
  int Listen();
  CPacketSocket* Accept();

  // The pump's window stack and message.
  void SetNotifyMessage(UINT message) { notifyMessage = message; }
  int PushWindow(HWND hwnd);
  void PopWindow();
  // Ring of whole packets: QueuePush queues the buffer's packet (0 when it
  // does not fit and overwrite is off; with overwrite the oldest go);
  // QueuePop takes the oldest into the buffer (its size, 0 when empty).
  int QueuePush();
  int QueuePop();
  // A queued packet, else one received; a popped end marker: PSE_CLOSED, -1.
  int Next();
  // Receives what is ready and queues it, telling the top window.
  int Pump(DWORD seconds);

  // The buffer's header fields (in host order once received).
  WORD PacketType() const;
  WORD PayloadLength() const;
  void SetPayloadLength(WORD length);
  BYTE* Payload() { return packet + headerSize; }
  DWORD PacketBytes() const { return headerSize + PayloadLength(); }

  BYTE ring[PACKET_QUEUE_SIZE];
  DWORD readPos = 0, writePos = 0;
  DWORD queued = 0;  // bytes in the ring
  HWND windows[PACKET_MAX_WINDOWS] = {};
  DWORD windowCount = 0;
  UINT notifyMessage = 0;
  CPacketSocket* parent = nullptr;
  DWORD childCount = 0;
  SOCKET socket = INVALID_SOCKET;
  sockaddr_in address{};
  int lastError = 0;
  DWORD overwrite = 0;
  DWORD headerSize = 4;
  BYTE packet[PACKET_BUFFER_SIZE];

 private:
  void CloseSocket();  // the ring stays as it is
  void SwapHeader();
  int RecvAll(BYTE* at, DWORD n);
  int WaitSteps(DWORD flag, DWORD waitSteps, volatile int* cancel);
  void RingWrite(const BYTE* data, DWORD n);
  void RingRead(DWORD at, BYTE* out, DWORD n) const;
  void QueueEndMarker();
};
