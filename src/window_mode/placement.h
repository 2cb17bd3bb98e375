#pragma once

#include <optional>
#include <vector>

#include "platform/app.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "window_mode/window_mode.h"

namespace quillett::window_mode {

// Nearest whole number, halves away from zero (100.5 -> 101, -100.5 -> -101).
double round_half_away(double value);

// Full-window bounds worth restoring: finite, 680..10000 wide and 620..10000
// high before rounding, and, once rounded, overlapping some work area by at
// least 80 px both ways (areas tried in the order given). Returns the rounded
// bounds.
std::optional<Bounds> accept_saved_bounds(const std::optional<Bounds>& bounds,
                                          const std::vector<platform::LogicalRect>& work_areas);

// A mini-window position worth restoring: finite, and the 360 x 440 box at
// the rounded position passes the same overlap rule. Returns the rounded point.
std::optional<Point> accept_saved_point(const std::optional<Point>& point,
                                        const std::vector<platform::LogicalRect>& work_areas);

// The window's outer position and inner size in logical pixels, unrounded;
// none when a read fails or the scale is unusable.
std::optional<Bounds> current_logical_bounds(const platform::Window& window);

// Every monitor's work area in logical pixels, as the system lists them.
std::vector<platform::LogicalRect> monitor_work_areas(const platform::Window& window);
// The same through the main window; empty without one.
std::vector<platform::LogicalRect> monitor_work_areas(platform::App& app);

}  // namespace quillett::window_mode
