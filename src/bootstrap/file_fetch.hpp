#pragma once
// Fetches one file that a Mojang record describes into its place: streamed
// through a temporary file in the target's folder, its length and SHA-1
// checked as the bytes arrive, and moved over the target only when both match.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "bootstrap/mojang_records.hpp"
#include "bootstrap/preparation_texts.hpp"
#include "cloud/http_client.hpp"

namespace bootstrap {

using cloud::HttpClient;

// Told the length of every piece of the body after it was written. An
// exception it throws ends the transfer and is thrown again from fetch_to_file.
using ReceivedBytes = std::function<void(std::uint64_t bytes)>;

// The url is not tested here; callers test it before. On any failure the
// temporary file is removed and the target stays as it was.
Status fetch_to_file(const HttpClient& client, const std::filesystem::path& target,
                     const Download& download, const ReceivedBytes& on_received = {});

}  // namespace bootstrap
