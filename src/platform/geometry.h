#pragma once

namespace quillett::platform {

// Physical pixels are what the window system reports; logical pixels are
// physical divided by the window's or monitor's scale factor.
struct PhysicalPoint {
  double x = 0;
  double y = 0;
};

struct PhysicalSize {
  double width = 0;
  double height = 0;
};

struct LogicalPoint {
  double x = 0;
  double y = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct MonitorInfo {
  LogicalRect work_area;  // already divided by the monitor's own scale
  double scale_factor = 1;
};

}  // namespace quillett::platform
