// The socket functions under the game server connection: start-up, counted
// send and receive, connect, bind, accept, readability wait, and sending a
// whole packet buffer.
#pragma once

#include "net/protocol.h"
#include "platform/base.h"
#include "platform/net.h"

// Starts sockets for version 1.1 and clears both byte counters; 1 only when
// the version granted is exactly 1.1 (else cleans up again and returns 0).
int NetStartupWinsock();
// send/recv, counting every byte they move.
int NetSend(SOCKET socket, const void* data, int n);
int NetRecv(SOCKET socket, void* buffer, int n);
DWORD NetBytesSent();
DWORD NetBytesReceived();
// When *field is not INVALID_SOCKET: shutdown both ways, close, *field := INVALID_SOCKET.
void NetCloseSocket(SOCKET* field);
// address and port in host order; 1 on success.
int NetBindAddress(SOCKET socket, WORD port, DWORD address);
int NetBindAny(SOCKET socket, WORD port);
SOCKET NetAccept(SOCKET socket);
int NetConnectAddress(SOCKET socket, WORD port, DWORD address);
// A connected TCP socket, or INVALID_SOCKET (closed again) on failure.
SOCKET NetOpenConnection(DWORD address, WORD port);
// 0 readable, 3 time-out, 2 select error, 1 otherwise.
int NetWaitReadable(SOCKET socket, DWORD milliseconds);
// Runs procedure(argument) on a new thread; 1 when it started.
int NetStartThread(LPTHREAD_START_ROUTINE procedure, LPVOID argument);

// Sends header and payload (length + 8 bytes), repeating a short send until
// all is out; the bytes sent, or SOCKET_ERROR.
int PacketSend(const NetPacket* packet, SOCKET socket);
