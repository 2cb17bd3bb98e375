/*
 * Answers the icon command by running fetch_site_icon over the application's shared guarded
 * network.
 */
#include "site_icon/site_icon_command.h"

#include "net/guarded_network.h"
#include "site_icon/site_icon.h"

namespace quillett::site_icon {

platform::Reply fetch_site_icon_reply(platform::App& app, const std::string& host) {
  auto network = app.states().shared<net::GuardedNetwork>();
  // Both are checked because the client is dereferenced below.
  if (!network || !network->client) return platform::Reply::of_json("");
  IconFetch fetch{net::FetchServices{*network->client, network->resolver}};
  return platform::Reply::of_json(fetch_site_icon(fetch, host));
}

}  // namespace quillett::site_icon
