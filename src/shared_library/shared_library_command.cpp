/*
 * Connects the command to the library fetch, passing the body on as JSON or the failure as an
 * error reply.
 */
#include "shared_library/shared_library_command.h"

#include "net/guarded_network.h"
#include "shared_library/shared_library.h"

namespace quillett::shared_library {

platform::Reply fetch_shared_library_reply(platform::App& app, const std::string& url) {
  auto network = app.states().shared<net::GuardedNetwork>();
  // The shared pointer held here keeps the network object alive until the fetch returns.
  if (!network || !network->client) return platform::Reply::of_error(kUnreachable);
  auto fetched = fetch_shared_library(net::FetchServices{*network->client, network->resolver}, url);
  if (!fetched.ok) return platform::Reply::of_error(fetched.text);
  return platform::Reply::of_json(fetched.text);
}

}  // namespace quillett::shared_library
