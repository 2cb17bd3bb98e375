/*
 * Exercises the commands that store a page's data as one file in the data folder and read it back,
 * whole or just its head. Each test gets its own temporary folder and fake app, calls the commands
 * directly and then looks at the files they left. The common rule is that a failed or refused save
 * leaves the earlier file readable, and that something unexpected at the file's name is renamed,
 * not deleted. The command table is checked too, for how the commands run and how large a body may
 * be.
 */
#include "mirror/mirror_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include "main/dispatch_command.h"
#include "platform/atomic_file.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"

namespace quillett::mirror {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::InvokeBody;
using platform::Reply;
using platform::fake::FakeApp;
using platform::fake::TempDir;

// Copies bytes one for one with no decoding, so zero bytes and invalid UTF-8 survive; text_of does
// the reverse.
Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class MirrorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "data");
    app.set_data_dir(dir.path() / "data");
  }
  // The fault hook is global to the process, and a fatal assertion can leave a test with it still
  // set; clearing it here keeps it out of the next test.
  void TearDown() override { platform::set_file_write_fault({}); }

  // The limit can be lowered, so the bounds are tested with a few bytes instead of a body of the
  // real maximum size.
  Reply save(std::string_view text, std::size_t limit = kMirrorBodyLimit) {
    return mirror_save(app, InvokeBody::from_bytes(bytes_of(text)), limit);
  }
  fs::path file() const { return dir.path() / "data" / kMirrorFileName; }

  // Declared before app, so the folder is destroyed after the app that uses it.
  TempDir dir;
  FakeApp app;
};

TEST_F(MirrorCommandsTest, SavedBytesReadBackExactlyFromAPrivateFile) {
  EXPECT_EQ(mirror_read(app).kind, Reply::Kind::Json) << "no mirror yet reads as null";
  EXPECT_TRUE(mirror_read(app).json.is_null());
  // Bytes that are not valid UTF-8 or JSON are the page's business: kept as they came.
  const std::string stored = std::string("{\"seq\":2}\xff\x00 tail", 15);
  // The stored string holds a zero byte, so a save or read that stopped at the first one would
  // lose the tail.
  ASSERT_EQ(save(stored).kind, Reply::Kind::Json);
  const Reply read = mirror_read(app);
  ASSERT_EQ(read.kind, Reply::Kind::Bytes);
  EXPECT_EQ(text_of(read.bytes), stored);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(MirrorCommandsTest, BodiesOutsideTheBoundsAreRefusedAndTheFileIsKept) {
  ASSERT_EQ(save("kept").kind, Reply::Kind::Json);
  EXPECT_EQ(save("12345", 4).error, "too-large");
  // This save succeeds and replaces "kept", which is why the last check expects "1234": the two
  // refusals after it must not have touched the file.
  EXPECT_EQ(save("1234", 4).kind, Reply::Kind::Json) << "the limit itself is accepted";
  EXPECT_EQ(save("").error, "input");
  // A JSON body gets the same refusal as an empty one, since the command takes raw bytes.
  EXPECT_EQ(mirror_save(app, InvokeBody::from_json(nlohmann::json::object())).error, "input");
  EXPECT_EQ(text_of(mirror_read(app).bytes), "1234");
}

TEST_F(MirrorCommandsTest, AFullDeviceAnswersNoSpaceAndOtherFailuresTheirText) {
  ASSERT_EQ(save("confirmed").kind, Reply::Kind::Json);
  for (int error : {ENOSPC, EDQUOT, EROFS, EIO}) {
    SCOPED_TRACE(error);
    // Fails just the step named "write" and lets the other steps of the file write go ahead.
    platform::set_file_write_fault([error](std::string_view step, const fs::path&) {
      return step == "write" ? platform::FileWriteFault{error, std::nullopt}
                             : platform::FileWriteFault{};
    });
    const Reply reply = save("lost");
    ASSERT_EQ(reply.kind, Reply::Kind::Error);
    // A full disk and an exhausted quota share one fixed answer that a caller can match on; EROFS
    // and EIO give the system's error text.
    const bool full = error == ENOSPC || error == EDQUOT;
    EXPECT_EQ(reply.error, full ? std::string(kNoSpace) : platform::os_error_text(error));
  }
  platform::set_file_write_fault({});
  // After four failed saves the first content is still there, so a failure while writing never
  // reaches the real file.
  EXPECT_EQ(text_of(mirror_read(app).bytes), "confirmed");
}

TEST_F(MirrorCommandsTest, WhatIsNoRegularFileIsMovedAsideAndKeptAndALargerFileRefused) {
  // The save writes under this name as well, so an obstacle here blocks it just like one at the
  // file's own name.
  const fs::path temp = fs::path(file()) += ".tmp";
  const auto aside = [&](const fs::path& of, int n) {
    // The copy is extended, not the path passed in. Numbers count up per name: the pipe becomes 1,
    // the link 2 and the folder 3, while the temporary name starts at 1 again.
    return fs::path(of) += ".aside-" + std::to_string(n);
  };
  // A pipe in the file's place: an open without O_NONBLOCK would wait for a writer forever.
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  EXPECT_TRUE(mirror_read(app).json.is_null());
  EXPECT_TRUE(fs::is_fifo(aside(file(), 1)));
  // A link is kept as a link; what it points at is never touched.
  std::ofstream(dir.path() / "elsewhere") << "outside";
  fs::create_symlink(dir.path() / "elsewhere", file());
  EXPECT_TRUE(mirror_read(app).json.is_null());
  EXPECT_TRUE(fs::is_symlink(aside(file(), 2)));
  // Folders at both names, one holding a file: every save failed with "Is a directory" before.
  fs::create_directories(file() / "inside");
  fs::create_directories(temp);
  // One save has to clear both names before it can write.
  ASSERT_EQ(save("fresh").kind, Reply::Kind::Json);
  EXPECT_EQ(text_of(mirror_read(app).bytes), "fresh");
  EXPECT_TRUE(fs::is_directory(aside(file(), 3) / "inside"));
  EXPECT_TRUE(fs::is_directory(aside(temp, 1)));
  std::ifstream outside(dir.path() / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "outside");

  ASSERT_EQ(save("0123456789").kind, Reply::Kind::Json);
  // Ten bytes against a limit of 9 are refused with an error instead of being cut short; a limit
  // of 10 lets them through.
  EXPECT_EQ(mirror_read(app, 9).error, platform::os_error_text(EFBIG));
  EXPECT_EQ(text_of(mirror_read(app, 10).bytes), "0123456789");
}

TEST_F(MirrorCommandsTest, AnOlderMirrorIsKeptAsideUntilThePasswordSealsTheAccounts) {
  const auto aside = [&](int n) { return fs::path(file()) += ".aside-" + std::to_string(n); };
  EXPECT_TRUE(mirror_set_aside(app).json.is_null()) << "no mirror: nothing to keep";
  const std::string older = R"({"format":"quillet-storage-mirror","version":1,"seq":2})";
  ASSERT_EQ(save(older).kind, Reply::Kind::Json);
  // Taken names are skipped; the folder another step moved aside is the user's.
  fs::create_directories(aside(1) / "inside");
  // Number 1 is taken by the folder, so the mirror goes to 2.
  ASSERT_EQ(mirror_set_aside(app).kind, Reply::Kind::Json);
  EXPECT_FALSE(fs::exists(file()));
  std::ifstream kept(aside(2));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), older);
  std::ofstream(aside(3)) << "a file of the user's own";

  // Files 2 and 3 are both regular files with matching names, yet only the mirror may go, so the
  // name alone cannot decide what is deleted.
  ASSERT_EQ(mirror_drop_aside(app).kind, Reply::Kind::Json);
  EXPECT_FALSE(fs::exists(aside(2)));
  EXPECT_TRUE(fs::is_directory(aside(1) / "inside"));
  EXPECT_TRUE(fs::exists(aside(3)));
  for (const char* name : {"mirror_set_aside", "mirror_drop_aside"}) {
    const main::CommandEntry* entry = main::program_commands().find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->runs, main::Runs::Task) << name;
  }
}

// The SHA-256 of the bytes, as hex, from base64 or from the bytes themselves.
std::string hex_of_base64(const std::string& text) {
  gsize length = 0;
  // GLib allocates the buffer, so it has to be freed with g_free, on every way out.
  std::unique_ptr<guchar, decltype(&g_free)> digest(g_base64_decode(text.c_str(), &length),
                                                    &g_free);
  std::string hex;
  for (gsize i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // High half first: the byte 0x4f gives '4' and then 'f'. The digits are lower case to match
    // the text GLib returns in sha256_hex.
    hex += kDigits[digest.get()[i] >> 4];
    hex += kDigits[digest.get()[i] & 0xf];
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> hex(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                  bytes.size()),
      &g_free);
  return hex.get();
}

TEST_F(MirrorCommandsTest, TheHeadIsTheTextBeforeTheRecordsWithTheDigestOfTheRest) {
  EXPECT_TRUE(mirror_read_head(app).json.is_null()) << "no mirror yet reads as null";
  // The outer object is left open on purpose: the head is the exact text before the records, so it
  // lacks the last closing brace.
  const std::string head =
      R"({"format":"quillet-storage-mirror","version":1,"seq":4,"digests":{"quillet.a":"x"})";
  // The marker that starts the records occurs twice, the second time inside a value. The head must
  // end at the first one, and the digest covers everything from that comma on.
  const std::string rest = R"(,"records":{"quillet.a":"say "hi","records":"}})";
  ASSERT_EQ(save(head + rest).kind, Reply::Kind::Json);
  Reply reply = mirror_read_head(app);
  ASSERT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.json.at("head"), head);
  EXPECT_EQ(hex_of_base64(reply.json.at("recordsDigest")), sha256_hex(rest));

  // Whatever the page did not write as a head reads as none, and the page reads the file whole.
  const std::string padded = R"({"pad":")" + std::string(kMirrorHeadLimit, 'x') + "\"" + rest;
  // The three texts fail for different reasons: spaces around the marker, a byte that is not valid
  // UTF-8 in the head, and a head longer than kMirrorHeadLimit. Each is still a successful reply,
  // with both fields null.
  const std::string not_text = std::string("{\"\xff\"") + rest;
  for (const std::string& file_text :
       {std::string(R"({ "seq": 4, "records": {} })"), not_text, padded}) {
    SCOPED_TRACE(file_text.substr(0, 20));
    ASSERT_EQ(save(file_text).kind, Reply::Kind::Json);
    reply = mirror_read_head(app);
    ASSERT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_TRUE(reply.json.at("head").is_null());
    EXPECT_TRUE(reply.json.at("recordsDigest").is_null());
  }

  // A folder at the file's name is moved aside and reads as none, as for mirror_read.
  fs::remove(file());
  fs::create_directories(file());
  EXPECT_TRUE(mirror_read_head(app).json.is_null());
  EXPECT_TRUE(fs::is_directory(fs::path(file()) += ".aside-1"));
  ASSERT_EQ(save(head + rest).kind, Reply::Kind::Json);
  // One byte below the full size is already too small, so the limit counts the whole file and not
  // just the head that is returned.
  EXPECT_EQ(mirror_read_head(app, head.size() + rest.size() - 1).error,
            platform::os_error_text(EFBIG));
}

TEST_F(MirrorCommandsTest, FreeSpaceIsTheDataFoldersRoomAsAWorkerTask) {
  const Reply reply = data_free_space(app);
  ASSERT_EQ(reply.kind, Reply::Kind::Json);
  const fs::space_info room = fs::space(dir.path() / "data");
  // Other writers change the figure meanwhile; it is the file system's, not the disk's total.
  EXPECT_LE(reply.json.at("bytes").get<std::uint64_t>(), room.capacity);
  EXPECT_GT(reply.json.at("bytes").get<std::uint64_t>(), 0u);
  // This app was given no data folder, so there is nothing to measure and the command must report
  // an error rather than a zero.
  FakeApp without_folder;
  EXPECT_EQ(data_free_space(without_folder).kind, Reply::Kind::Error);
  const main::CommandEntry* entry = main::program_commands().find("data_free_space");
  ASSERT_NE(entry, nullptr);
  // Registered to run as a task, like the other file commands here.
  EXPECT_EQ(entry->runs, main::Runs::Task);
}

TEST_F(MirrorCommandsTest, TheCommandsAreInTheTableAsWorkerTasksWithTheBodyBound) {
  const main::CommandEntry* save_entry = main::program_commands().find("mirror_save");
  ASSERT_NE(save_entry, nullptr);
  EXPECT_EQ(save_entry->runs, main::Runs::Task);
  for (const char* name : {"mirror_read", "mirror_read_head"}) {
    const main::CommandEntry* entry = main::program_commands().find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->runs, main::Runs::Task) << name;
    // With no arguments declared, a page has no way to name another file to read.
    EXPECT_EQ(entry->args, main::ArgumentKeys{}) << "it takes no argument, nor a path: " << name;
  }
  // The table's limit and the default limit of mirror_save must stay the same number; otherwise a
  // body could pass one check and fail the other.
  EXPECT_EQ(main::command_body_limit("mirror_save"), kMirrorBodyLimit);
}

}  // namespace
}  // namespace quillett::mirror
