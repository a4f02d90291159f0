#pragma once
// Whole writes to a POSIX descriptor, shared by the file types of this folder.

#include <expected>
#include <string_view>
#include <system_error>

namespace platform::detail {

// Writes every byte, going on after short writes and interrupted calls.
std::expected<void, std::error_code> write_all_to(int fd, std::string_view bytes);

}  // namespace platform::detail
