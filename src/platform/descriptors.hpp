#pragma once
// For a library step that opens descriptors without close-on-exec and offers
// no way to change that (libcurl's wake-up socket pair): the descriptors that
// are still inheritable after the step, and were not before it, are made
// close-on-exec.

#include <set>

namespace platform {

class CloseOnExecAfter {
 public:
  // Notes the descriptors that are inheritable now.
  CloseOnExecAfter();
  // Makes the ones that became inheritable since close-on-exec.
  void apply() const;

 private:
  std::set<int> before_;
};

}  // namespace platform
