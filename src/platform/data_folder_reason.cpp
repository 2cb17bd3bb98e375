/*
 * Turns an errno value into text for the user, putting a plain sentence before the system's own
 * text where the cause is a known one.
 */
#include "platform/data_folder_reason.h"

#include <cerrno>

#include "platform/atomic_file.h"

namespace quillett::platform {

namespace {

const char* plain_reason(int error_code) {
  switch (error_code) {
    case EROFS:
      return "这个文件夹所在的磁盘是只读的，不能写入。";
    case EACCES:
    case EPERM:
      return "没有写入这个文件夹的权限。";
    case ENOSPC:
    case EDQUOT:
      return "磁盘空间已满，放不下新的文件。";
    default:
      // Null tells data_folder_reason to return the system text alone.
      return nullptr;
  }
}

}  // namespace

std::string data_folder_reason(int error_code) {
  std::string system_text = os_error_text(error_code);
  const char* plain = plain_reason(error_code);
  if (plain == nullptr) return system_text;
  return std::string(plain) + "（系统信息：" + system_text + "）";
}

}  // namespace quillett::platform
