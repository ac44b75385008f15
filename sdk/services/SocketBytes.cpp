/*
 * Asks the kernel's TCP statistics for the count of bytes received on a socket, turning each
 * failure into 0.
 */
#include "sdk/services/SocketBytes.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace NimbrelSDK {

uint64_t SocketBytesReceived(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    return info.tcpi_bytes_received;
}

}  // namespace NimbrelSDK
