#pragma once
// Test support: a socket listening on a free port of this computer's loopback address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace fp::testing {

struct LoopbackListener {
    int socket = -1;
    unsigned short port = 0;
};

inline LoopbackListener listenOnLoopback(int backlog)
{
    LoopbackListener listener;
    listener.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.socket, backlog);
    socklen_t length = sizeof address;
    ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
    return listener;
}

} // namespace fp::testing
