#pragma once
// Sockets that are close-on-exec from their creation, for the libraries that
// would open theirs without (libcurl's connections, the local service's
// acceptor and its connections): they adopt these descriptors instead, so no
// child process (a WebKit helper, say) ever holds the launcher's port.

#include <expected>
#include <system_error>

namespace platform {

// A new socket of the family, type and protocol of the socket() call.
std::expected<int, std::error_code> open_socket(int family, int type, int protocol);

// The next connection waiting on a listening socket. A listener set to
// non-blocking with none waiting gives would_block (or its alias) or
// connection_aborted for one that went away before it was taken.
std::expected<int, std::error_code> accept_connection(int listener);

// Whether the error of accept_connection only means "nothing to take now".
bool is_accept_retry(const std::error_code& error);

// Closes a descriptor nobody adopted.
void close_descriptor(int descriptor);

}  // namespace platform
