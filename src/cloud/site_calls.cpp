/*
 * Asks the site for the session's nickname, the current build or a map's archive, and turns each
 * JSON reply into a typed result. Each call goes through site_request and accepts only status 200.
 * An empty optional means the site had nothing to name, while an error means the question could
 * not be answered.
 */
#include "cloud/site_calls.hpp"

#include "cloud/site_request.hpp"
#include "pack/names.hpp"
#include "platform/digest.hpp"

namespace cloud {
namespace {

// The `build` member of an object body, when it is there and not null.
const storage::JsonValue* published_member(const storage::JsonValue& body) {
  if (!body.is_object()) return nullptr;
  const auto build = body.find("build");
  if (build == body.end() || build->is_null()) return nullptr;
  // Points into the caller's body, so that reply must outlive its use.
  return &*build;
}

Result<Published> read_published(const storage::JsonValue& value) {
  Published out;
  TRY(storage::read_value(value, out));
  return out;
}

}  // namespace

Result<std::optional<std::string>> fetch_session_nickname(const SiteClient& client,
                                                          std::string_view token) {
  // A malformed token counts as no session and costs no request.
  if (!platform::is_lowercase_hex(token, 64)) return std::nullopt;
  const SiteResponse reply = TRY(site_request(client, "/api/session", token, std::nullopt));
  if (reply.status != 200) return fail("Не удалось проверить сессию на сайте.");
  if (!reply.body.is_object()) return std::nullopt;
  const auto nickname = reply.body.find("nickname");
  // A 200 reply without a string nickname also means no session, not a failure.
  if (nickname == reply.body.end() || !nickname->is_string()) return std::nullopt;
  return nickname->get<std::string>();
}

Result<std::optional<Published>> fetch_current_build(const SiteClient& client) {
  const SiteResponse reply = TRY(site_request(client, "/api/builds/current", "", std::nullopt));
  if (reply.status != 200) return fail("Не удалось получить список сборок.");
  const storage::JsonValue* build = published_member(reply.body);
  // No current build is a valid answer here, unlike in the map call below.
  if (build == nullptr) return std::nullopt;
  return with_context(read_published(*build), "Некорректное описание сборки.");
}

Result<Published> fetch_map_description(const SiteClient& client, std::string_view map_id) {
  // Checked first because the id becomes part of the request path.
  if (!pack::is_valid_map_id(map_id)) return fail("Некорректный идентификатор карты.");
  const SiteResponse reply =
      TRY(site_request(client, "/api/maps/" + std::string(map_id), "", std::nullopt));
  if (reply.status != 200) return fail("Карта недоступна для скачивания.");
  // A missing member is read as null, which no archive description is.
  static const storage::JsonValue kNull;
  const storage::JsonValue* build = published_member(reply.body);
  return with_context(read_published(build != nullptr ? *build : kNull),
                      "Некорректное описание карты.");
}

}  // namespace cloud
