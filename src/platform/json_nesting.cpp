#include "platform/json_nesting.h"

#include <utility>
#include <vector>

namespace quillett::platform {

bool nesting_exceeds(const nlohmann::json& value, std::size_t limit) {
  // Iterative: a hostile value may be nested far deeper than the stack allows.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return true;
    for (const auto& child : *node) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

}  // namespace quillett::platform
