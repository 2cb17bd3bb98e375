/*
 * Checks that data_folder_reason() puts a Chinese sentence before the system's own text for known
 * errno values and returns the system's text alone for others.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/atomic_file.h"
#include "platform/data_folder_reason.h"

namespace quillett::platform {
namespace {

TEST(DataFolderReason, TellsTheCommonCausesInChineseWithTheSystemsTextAfter) {
  const std::pair<int, const char*> cases[] = {
      {EROFS, "这个文件夹所在的磁盘是只读的，不能写入。"},
      {EACCES, "没有写入这个文件夹的权限。"},
      {EPERM, "没有写入这个文件夹的权限。"},
      {ENOSPC, "磁盘空间已满，放不下新的文件。"},
      {EDQUOT, "磁盘空间已满，放不下新的文件。"},
  };
  for (const auto& [code, sentence] : cases) {
    EXPECT_EQ(data_folder_reason(code),
              std::string(sentence) + "（系统信息：" + os_error_text(code) + "）")
        << std::strerror(code);
  }
}

TEST(DataFolderReason, GivesOtherCausesAsTheSystemSaysThem) {
  // Zero is in the list too: a code that stands for no error takes the same plain path, without a
  // sentence or brackets.
  for (int code : {EIO, ENAMETOOLONG, ENOTDIR, 0}) {
    EXPECT_EQ(data_folder_reason(code), os_error_text(code)) << code;
  }
}

}  // namespace
}  // namespace quillett::platform
