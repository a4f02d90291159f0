#pragma once
// The texts of the errors of the Discord connection. They never reach the
// user or the log: the presence thread only drops the connection on them.

namespace discord::texts {

inline constexpr const char* kUnavailable = "Discord IPC is unavailable";
inline constexpr const char* kNoReply = "Discord did not reply";
inline constexpr const char* kFrameTooLarge = "Discord frame is too large";
inline constexpr const char* kClosed = "Discord closed IPC";

}  // namespace discord::texts
