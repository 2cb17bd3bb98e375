/*
 * Turns the bytes of a request into raw or JSON content, as its content type says.
 */
#include "platform/request_body.h"

#include <utility>

namespace quillett::platform {

Result<InvokeBody> decode_request_body(std::string_view content_type, Bytes body, bool cut) {
  if (content_type.starts_with("application/octet-stream"))
    return InvokeBody::from_bytes(std::move(body));
  // Checked before parsing, since a cut body can still be valid JSON: 12345 cut to 123.
  if (cut) return Result<InvokeBody>::failure("request body too large");
  if (body.empty()) return InvokeBody::from_json(nlohmann::json::object());
  // With exceptions off, a syntax error comes back as a discarded value.
  auto value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (value.is_discarded()) return Result<InvokeBody>::failure("request body is not JSON");
  return InvokeBody::from_json(std::move(value));
}

}  // namespace quillett::platform
