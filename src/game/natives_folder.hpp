#pragma once
// The natives folder of one launch: a new folder "natives-" and six random
// characters, removed with everything in it when the value is dropped.

#include <filesystem>

#include "platform/app_error.hpp"

namespace game {

class NativesFolder {
 public:
  static Result<NativesFolder> create_in(const std::filesystem::path& parent);

  NativesFolder(NativesFolder&& other) noexcept;
  NativesFolder& operator=(NativesFolder&&) = delete;
  NativesFolder(const NativesFolder&) = delete;
  NativesFolder& operator=(const NativesFolder&) = delete;
  // Removes the folder; a failure to do so is ignored. Links inside are
  // removed, never followed.
  ~NativesFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit NativesFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace game
