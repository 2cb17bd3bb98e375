// The file name a page suggests for a download, and the free path chosen for it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/download_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is how many names are already taken.
  const int taken_count = data[0] % 8;
  std::string_view suggested(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string name = quillett::platform::download_file_name(suggested);
  FUZZ_CHECK(!name.empty() && name != "." && name != "..");
  FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
  FUZZ_CHECK(name.find('\0') == std::string::npos);

  const std::filesystem::path folder = "/downloads";
  std::set<std::filesystem::path> taken;
  for (int i = 0; i < taken_count; ++i) {
    taken.insert(quillett::platform::unique_download_path(
        folder, suggested, [&](const std::filesystem::path& p) { return taken.count(p) > 0; }));
  }
  // Each pick is a new file directly inside the folder.
  FUZZ_CHECK(static_cast<int>(taken.size()) == taken_count);
  for (const auto& path : taken) {
    FUZZ_CHECK(path.parent_path() == folder);
    const std::string file = path.filename().string();
    FUZZ_CHECK(!file.empty() && file != "." && file != "..");
  }
  return 0;
}
