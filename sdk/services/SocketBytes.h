// What the kernel knows of a connected TCP socket. Apart from the HTTP
// client because the kernel's header clashes with the C library's.
#pragma once

#include <cstdint>

namespace NimbrelSDK {

// Bytes received on the socket so far, whether read yet or not (0 when unknown).
uint64_t SocketBytesReceived(int fd);

}  // namespace NimbrelSDK
