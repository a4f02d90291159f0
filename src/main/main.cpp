/*
 * Prints a fixed version string and returns exit code 0.
 */
#include <cstdio>

int main() {
  std::puts("0.2.17");
  return 0;
}
