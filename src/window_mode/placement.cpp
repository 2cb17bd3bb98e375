/*
 * Decides whether a saved window placement can still be used, and reads the present one in logical
 * pixels. Saved values must be finite and sizes within range; they are then rounded and must
 * overlap one of the given work areas. A failed check gives none, which leaves the caller to
 * choose another place.
 */
#include "window_mode/placement.h"

#include <algorithm>
#include <cmath>

namespace quillett::window_mode {

namespace {

// Both overlaps must be reached within one area; parts on two monitors are not added up. With an
// area from 0 to 1920, a box at x = 1840 overlaps by 80 and passes, while one at 1841 overlaps by
// 79 and fails.
bool overlaps_enough(const Bounds& box, const std::vector<platform::LogicalRect>& work_areas) {
  for (const auto& area : work_areas) {
    const double horizontal =
        std::max(0.0, std::min(box.x + box.width, area.x + area.width) - std::max(box.x, area.x));
    const double vertical =
        std::max(0.0, std::min(box.y + box.height, area.y + area.height) - std::max(box.y, area.y));
    if (horizontal >= kMinOverlap && vertical >= kMinOverlap) return true;
  }
  return false;
}

bool within_extent(double value, double minimum) {
  return value >= minimum && value <= kMaxSavedExtent;
}

}  // namespace

double round_half_away(double value) {
  // std::round already rounds halves away from zero; adding 0.0 turns -0 into 0.
  return std::round(value) + 0.0;
}

std::optional<Bounds> accept_saved_bounds(const std::optional<Bounds>& bounds,
                                          const std::vector<platform::LogicalRect>& work_areas) {
  if (!bounds) return std::nullopt;
  const Bounds& b = *bounds;
  // Has to come before the overlap test, where std::min and std::max give results for NaN that
  // depend on argument order.
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) ||
      !std::isfinite(b.height)) {
    return std::nullopt;
  }
  // The unrounded sizes are tested, so a width of 679.6 is refused although it would round to 680.
  if (!within_extent(b.width, kFullMinWidth) || !within_extent(b.height, kFullMinHeight)) {
    return std::nullopt;
  }
  const Bounds rounded{round_half_away(b.x), round_half_away(b.y), round_half_away(b.width),
                       round_half_away(b.height)};
  if (!overlaps_enough(rounded, work_areas)) return std::nullopt;
  return rounded;
}

std::optional<Point> accept_saved_point(const std::optional<Point>& point,
                                        const std::vector<platform::LogicalRect>& work_areas) {
  if (!point || !std::isfinite(point->x) || !std::isfinite(point->y)) return std::nullopt;
  const Point rounded{round_half_away(point->x), round_half_away(point->y)};
  // A saved point has no size, so the fixed mini size completes the box.
  if (!overlaps_enough(Bounds{rounded.x, rounded.y, kMiniWidth, kMiniHeight}, work_areas)) {
    return std::nullopt;
  }
  return rounded;
}

std::optional<Bounds> current_logical_bounds(const platform::Window& window) {
  const auto scale = window.scale_factor();
  const auto position = window.outer_position();
  const auto size = window.inner_size();
  if (!scale || !position || !size) return std::nullopt;
  const double s = scale.value();
  if (!std::isfinite(s) || s <= 0) return std::nullopt;
  // Dividing by the scale gives logical pixels: at 1.5, an x of 300 becomes 200.
  return Bounds{position->x / s, position->y / s, size->width / s, size->height / s};
}

std::vector<platform::LogicalRect> monitor_work_areas(const platform::Window& window) {
  std::vector<platform::LogicalRect> areas;
  for (const auto& monitor : window.monitors()) areas.push_back(monitor.work_area);
  return areas;
}

std::vector<platform::LogicalRect> monitor_work_areas(platform::App& app) {
  const platform::Window* window = app.window(kMainWindowLabel);
  if (window == nullptr) return {};
  return monitor_work_areas(*window);
}

}  // namespace quillett::window_mode
