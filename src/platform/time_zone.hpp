#pragma once
// The local time zone, looked up once. With TZ unset, the C library looks at
// /etc/localtime again on every conversion of a local time, one stat call
// each; the ZIP reader converts the date of every entry of an archive, once
// per reader. Naming that file in TZ makes the library read it once. The
// launcher's children get the environment as it was, so a game never sees a
// TZ it was not given (Java would take the file name for a zone's name).

#include <vector>

namespace platform {

// Sets TZ to ":/etc/localtime" when it is unset. Call at start-up, before
// any other thread runs.
void pin_local_time_zone();

// The environment a child process gets: the launcher's own, without the TZ
// that pin_local_time_zone added; ends with a null pointer.
std::vector<char*> child_environment();

}  // namespace platform
