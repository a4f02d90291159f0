#pragma once
// The entry points of the launcher programs. They sit outside namespace main
// because the program's own `main` function may not share that name's scope
// with it: the files that define `main` include this header only.

// The shipped launcher: runs it for the process's arguments and ends the
// process with its exit code.
[[noreturn]] void run_launcher_process(int argc, char** argv);

// The test build: the same, with the port and the message box taken from the
// environment (TORVISH_TEST_PORT; TORVISH_TEST_MESSAGE_BOX_LOG, a file that
// receives each box's title and text instead of the screen), the release
// check's connection too (TORVISH_TEST_CA_FILE, a CA file trusted besides the
// system's; TORVISH_TEST_CONNECT_TO, one curl connect-to entry), the test
// update key compiled in instead of the built-in one, and a test site and
// page script (TORVISH_TEST_SITE_CA, TORVISH_TEST_SITE_CONNECT_TO,
// TORVISH_TEST_PAGE_SCRIPT: a file whose script runs after each page load).
[[noreturn]] void run_test_launcher_process(int argc, char** argv);
