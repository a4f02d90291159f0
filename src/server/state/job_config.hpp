#pragma once
// What the long jobs take from outside beside the shared state: the clients
// and limits of the game-file preparation and of the skin loader, the
// unpacking's threads, and the file operations whose failures decide what an
// install or a removal leaves on disk. The shipped launcher uses the
// defaults; tests point the clients at their fakes and hand in file
// operations that fail a chosen call.

#include "bootstrap/version_install.hpp"
#include "pack/build_unpack.hpp"
#include "platform/file_operations.hpp"
#include "skin_install/skin_loader_install.hpp"

namespace server {

struct JobConfig {
  bootstrap::VersionInstallConfig versions;
  skin_install::SkinLoaderConfig skin_loader;
  pack::UnpackConfig unpack;
  const platform::FileOperations* files = &platform::system_file_operations();
};

}  // namespace server
