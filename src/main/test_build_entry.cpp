/*
 * Passes the process's arguments to the test build's entry point.
 */
#include "main/launcher_entry.hpp"

int main(int argc, char** argv) { run_test_launcher_process(argc, argv); }
