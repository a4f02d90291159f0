/*
 * Defines the application id from a macro that the build must supply.
 */
#include "discord/application_id.hpp"

namespace discord {

const std::string_view kApplicationId = TORVISH_DISCORD_APPLICATION_ID;

}  // namespace discord
