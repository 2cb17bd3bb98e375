/*
 * Exercises the backup commands in two ways: by calling the functions directly, and by invoking
 * them by name through the dispatcher handed to FakeApp. The fixture points the app at a data
 * folder inside a temporary directory, so that replies can be compared with what is on disk. In
 * the dispatched tests the work waits until the test steps the app: run_spawned does the pool's
 * work and run_posted the main thread's, which lets a test look at the state in between. The
 * closing tests cover a save still in flight at exit and the functions that pick the names to
 * prune.
 */
#include "backup/backup_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <glib.h>

#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "backup/backup_files.h"
#include "main/dispatch_command.h"
#include "platform/atomic_file.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"

namespace quillett::backup {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Headers;
using platform::InvokeBody;
using platform::Reply;
using platform::fake::FakeApp;
using platform::fake::TempDir;

// Pads the day to two digits, so 5 gives "05" and 15 stays as it is. The day must have one or two
// digits: 2 - d.size() is unsigned and would wrap to a huge length for three.
std::string daily(int day) {
  std::string d = std::to_string(day);
  return "quillet-auto-2026-12-" + std::string(2 - d.size(), '0') + d + ".json";
}

Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// "hello" and its SHA-256.
constexpr std::string_view kPicture = "hello";
// A string rather than a view, so that it can be joined to literals with +.
const std::string kPictureName =
    "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824.bin";

// The mask drops the file type and keeps the permission bits along with set-id and sticky, so a
// comparison with 0600 also demands that those are clear. A failed stat is reported and gives 0,
// as info starts zeroed.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Gives each test its own folder and app. Members are destroyed in reverse order, so the app goes
// before the folder it works in.
class BackupCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under 022 a file created with default modes would be 0644 and a folder 0755, so the 0600 and
    // 0700 expected below have to come from the commands and not from a strict umask in the
    // environment. The umask belongs to the whole process, hence the restore in TearDown.
    old_umask_ = ::umask(022);
    // Only the path is set. The folder is not created here, which lets tests see whether a command
    // made it.
    app.set_data_dir(dir.path() / "data");
  }
  void TearDown() override { ::umask(old_umask_); }

  // The small default limit lets the limit be tested with bodies of 64 and 65 bytes. A test with a
  // larger body has to pass its own.
  Reply save(const std::string& name, std::string_view text, std::size_t limit = 64) {
    return backup_save(app, InvokeBody::from_bytes(bytes_of(text)),
                       Headers{{"x-backup-name", name}}, limit);
  }
  Reply save_image(const std::string& name, std::string_view text, std::size_t limit = 64) {
    return backup_image_save(app, InvokeBody::from_bytes(bytes_of(text)),
                             Headers{{"x-backup-name", name}}, limit);
  }
  fs::path backups() const { return dir.path() / "data" / "backups"; }
  fs::path images() const { return backups() / "images"; }

  TempDir dir;
  FakeApp app;
  mode_t old_umask_ = 0;
};

TEST_F(BackupCommandsTest, SaveListReadRoundTripWithPrivateModes) {
  ASSERT_EQ(save(daily(15), "{\"a\":1}").kind, Reply::Kind::Json);
  ASSERT_EQ(save(daily(14), "{}").kind, Reply::Kind::Json);

  Reply list = backup_list(app);
  ASSERT_EQ(list.kind, Reply::Kind::Json);
  // The exact text fixes the order, day 15 before day 14, as well as the sizes: {"a":1} is 7 bytes
  // and {} is 2.
  EXPECT_EQ(list.json.dump(), "[{\"name\":\"" + daily(15) + "\",\"size\":7},{\"name\":\"" +
                                  daily(14) + "\",\"size\":2}]");
  Reply read = backup_read(app, daily(15));
  ASSERT_EQ(read.kind, Reply::Kind::Bytes);
  EXPECT_EQ(read.bytes, bytes_of("{\"a\":1}"));

  ASSERT_EQ(save_image(kPictureName, kPicture).kind, Reply::Kind::Json);
  EXPECT_EQ(backup_image_read(app, kPictureName).bytes, bytes_of(kPicture));

  EXPECT_EQ(mode_of(backups()), 0700u);
  EXPECT_EQ(mode_of(images()), 0700u);
  EXPECT_EQ(mode_of(backups() / daily(15)), 0600u);
  EXPECT_EQ(mode_of(images() / kPictureName), 0600u);
  // A save writes under the name with .tmp added first, and nothing of that may be left once it
  // has succeeded.
  EXPECT_FALSE(fs::exists(backups() / (daily(15) + ".tmp")));
}

TEST_F(BackupCommandsTest, SaveErrorsAndLimits) {
  struct Case {
    Reply reply;
    std::string error;
  };
  // Braced initialisers are evaluated in order, so these saves have already run, one after another
  // in the same folder, when the loop starts.
  const Case cases[] = {
      {save(daily(15), std::string(64, 'x')), ""},  // the limit itself
      {save(daily(15), std::string(65, 'x')), "too-large"},
      {save(daily(15), ""), "input"},
      {backup_save(app, InvokeBody::from_bytes({}), {}, 64), "input"},
      {backup_save(app, InvokeBody::from_json({{"name", daily(15)}}), {}, 64), "input"},
      {save("quillet-auto-2026-13-15.json", "{}"), ""},  // shape only, not a date
      {save(daily(15) + " ", "{}"), "name"},
      {save("QUILLET-auto-2026-12-15.json", "{}"), "name"},
      {save("quillet-auto-2026-12-5.json", "{}"), "name"},
      {save_image(std::string(64, 'A') + ".bin", "x"), "name"},
      {save_image(std::string(63, 'a') + ".bin", "x"), "name"},
      {save_image(kPictureName, std::string(65, 'x')), "too-large"},
  };
  for (const auto& c : cases) {
    // An empty expected word stands for success, since a reply that is not an Error is compared as
    // "".
    EXPECT_EQ(c.reply.kind == Reply::Kind::Error ? c.reply.error : "", c.error);
  }
}

// The literals are 512 MiB (512 * 1024 * 1024) and 64 MiB. The limit looked up by command name
// must equal the command's own constant, or the two would disagree about which bodies are
// accepted. backup_read takes just a name and so stays at the default.
TEST(BackupLimits, RealConstantsReachTheTransport) {
  EXPECT_EQ(kBackupBodyLimit, 536'870'912u);
  EXPECT_EQ(kImageBodyLimit, 67'108'864u);
  EXPECT_EQ(main::command_body_limit("backup_save"), kBackupBodyLimit);
  EXPECT_EQ(main::command_body_limit("backup_image_save"), kImageBodyLimit);
  EXPECT_EQ(main::command_body_limit("backup_read"), main::kDefaultBodyLimit);
}

TEST_F(BackupCommandsTest, EighthSaveLeavesTheSevenNewestAndForeignFiles) {
  for (int day = 1; day <= 7; ++day) ASSERT_EQ(save(daily(day), "{}").kind, Reply::Kind::Json);
  // Neither file has the shape of a daily backup: the second has a one-digit day. They must be
  // left alone by the prune that the next save triggers, and must not count towards the seven.
  std::ofstream(backups() / "notes.txt") << "mine";
  std::ofstream(backups() / "quillet-auto-2026-12-1.json") << "short name";
  ASSERT_EQ(save(daily(8), "{}").kind, Reply::Kind::Json);
  EXPECT_FALSE(fs::exists(backups() / daily(1)));
  for (int day = 2; day <= 8; ++day) EXPECT_TRUE(fs::exists(backups() / daily(day))) << day;
  EXPECT_TRUE(fs::exists(backups() / "notes.txt"));
  EXPECT_TRUE(fs::exists(backups() / "quillet-auto-2026-12-1.json"));
  // Days 2 to 8. The two foreign files are still on disk but are not listed.
  EXPECT_EQ(backup_list(app).json.size(), 7u);

  // An older day saved now is today after a clock set back: it stays, and so
  // do the later-dated files.
  ASSERT_EQ(save(daily(1), "{}").kind, Reply::Kind::Json);
  for (int day = 1; day <= 8; ++day) EXPECT_TRUE(fs::exists(backups() / daily(day))) << day;
  // The count may therefore exceed seven: day 1 is exempt as the file just saved, and days 2 to 8
  // are all dated later.
  EXPECT_EQ(backup_list(app).json.size(), 8u);
}

TEST_F(BackupCommandsTest, PruneWithNothingKeptDeletesOnlyPictureFiles) {
  const std::string other = std::string(64, 'b') + ".bin";
  ASSERT_EQ(save_image(kPictureName, kPicture).kind, Reply::Kind::Json);
  ASSERT_EQ(save_image(other, "x").kind, Reply::Kind::Json);
  std::ofstream(images() / "keep.txt") << "mine";
  // The argument lists the names to keep, so the picture missing from it is the one deleted.
  ASSERT_EQ(backup_image_prune(app, {other}).kind, Reply::Kind::Json);
  EXPECT_FALSE(fs::exists(images() / kPictureName));
  EXPECT_TRUE(fs::exists(images() / other));
  // An empty list keeps no picture, yet keep.txt survives because its name is not a picture's.
  ASSERT_EQ(backup_image_prune(app, {}).kind, Reply::Kind::Json);
  EXPECT_FALSE(fs::exists(images() / other));
  EXPECT_TRUE(fs::exists(images() / "keep.txt"));
}

TEST_F(BackupCommandsTest, ReadsCheckTheNameBeforeTouchingAFolder) {
  EXPECT_EQ(backup_read(app, "../x").error, "name");
  EXPECT_EQ(backup_image_read(app, "../" + kPictureName).error, "name");
  // Neither refused read has created the folder, so the name was judged first.
  EXPECT_FALSE(fs::exists(backups()));
  // A well-formed name passes the check and fails in the file system instead, where error 2 is
  // ENOENT.
  Reply missing = backup_read(app, daily(3));
  ASSERT_EQ(missing.kind, Reply::Kind::Error);
  EXPECT_TRUE(missing.error.ends_with(" (os error 2)")) << missing.error;
}

TEST_F(BackupCommandsTest, AFileInPlaceOfTheFolderGivesTheOsText) {
  // Creates the data folder but not the backups folder, which leaves that name free for a regular
  // file.
  fs::create_directories(backups().parent_path());
  std::ofstream(backups()) << "not a folder";
  // The image commands work one level deeper, in backups/images, and get the same ENOTDIR because
  // a parent in their path is a file.
  for (const Reply& reply : {save(daily(1), "{}"), backup_list(app), backup_read(app, daily(1)),
                             backup_image_list(app), backup_image_prune(app, {})}) {
    ASSERT_EQ(reply.kind, Reply::Kind::Error);
    EXPECT_EQ(reply.error, "Not a directory (os error 20)");
  }
}

TEST_F(BackupCommandsTest, NoDataFolderIsAnError) {
  // The text given here must come back unchanged as the command's error.
  app.fail_data_dir("no data folder");
  EXPECT_EQ(backup_list(app).error, "no data folder");
}

TEST_F(BackupCommandsTest, ADamagedPictureFileIsNotListedUntilSavedAgain) {
  ASSERT_EQ(save_image(kPictureName, kPicture).kind, Reply::Kind::Json);
  EXPECT_EQ(backup_image_list(app).json.dump(), "[{\"name\":\"" + kPictureName + "\",\"size\":5}]");
  {
    // Opening with both in and out keeps the existing bytes, where out alone would truncate. The
    // put then turns "hello" into "jello". The enclosing block closes the stream, so the byte is
    // on file before the timestamp is set; a later flush would move the timestamp again.
    std::fstream file(images() / kPictureName, std::ios::in | std::ios::out | std::ios::binary);
    file.put('j');  // same size, one byte changed
  }
  // Timestamps are coarse: make the change visible as a later modification.
  const fs::path damaged = images() / kPictureName;
  fs::last_write_time(damaged, fs::last_write_time(damaged) + std::chrono::seconds(1));
  // The bytes no longer hash to the SHA-256 in the file's name, so the entry is dropped although
  // its size is still 5.
  EXPECT_EQ(backup_image_list(app).json.dump(), "[]");
  ASSERT_EQ(save_image(kPictureName, kPicture).kind, Reply::Kind::Json);
  EXPECT_EQ(backup_image_list(app).json.size(), 1u);
}

// Names a picture as the commands expect: the SHA-256 of its bytes in hex, then ".bin". The length
// is passed explicitly because a view need not end in a null byte. GLib allocates the hex text,
// and g_autofree releases it after the string has copied it.
std::string picture_name(std::string_view content) {
  g_autofree char* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, content.data(),
                                                       static_cast<gssize>(content.size()));
  return std::string(hex) + ".bin";
}

TEST_F(BackupCommandsTest, ThePictureListingIsWorkedOutOffTheMainThreadWhileItsCallsGoOn) {
  fs::create_directories(images());
  std::set<std::string> intact;
  for (int i = 0; i < 2'000; ++i) {
    const std::string content = "picture " + std::to_string(i);
    intact.insert(picture_name(content));
    std::ofstream(images() / picture_name(content)) << content;
  }
  // The name is the hash of one text and the content is another, so this file must be missing from
  // the listing.
  const std::string damaged = picture_name("what it was");
  std::ofstream(images() / damaged) << "what it became";
  app.set_command_handler(main::dispatch_command);

  auto listing = app.invoke("backup_image_list");
  // Handled without a reply means that the command was accepted and its answer is still to come.
  ASSERT_TRUE(listing->handled());
  EXPECT_FALSE(listing->reply());
  // The pool holds the hashing until the main thread has answered other calls and run its work.
  ASSERT_EQ(app.pending_spawned(), 1u);
  // This command answers at once, even though the listing is still queued.
  auto other = app.invoke("get_build_time");
  ASSERT_TRUE(other->reply());
  bool main_ran = false;
  app.post([&] { main_ran = true; });
  app.run_posted();
  EXPECT_TRUE(main_ran);
  EXPECT_FALSE(listing->reply());

  // The order matters: the pool's work runs first, then whatever is queued for the main thread.
  app.run_spawned();
  app.run_posted();
  auto reply = listing->reply();
  ASSERT_TRUE(reply);
  std::set<std::string> listed;
  for (const auto& entry : reply->json) listed.insert(entry["name"].get<std::string>());
  EXPECT_EQ(listed, intact);  // the damaged file left out
}

TEST_F(BackupCommandsTest, EveryBackupCommandAnswersFromTheWorkerPoolInTurn) {
  app.set_command_handler(main::dispatch_command);
  const InvokeBody none = InvokeBody::from_json(nlohmann::json::object());
  struct Call {
    std::string name;
    InvokeBody body;
    Headers headers;
    std::string answer;  // the reply's JSON, or "bytes" followed by them
  };
  // The rows build on each other: the two saves create the files that the lists and reads report,
  // and the prune comes last because its empty keep list deletes the picture.
  const Call calls[] = {
      {"backup_save",
       InvokeBody::from_bytes(bytes_of("{}")),
       {{"x-backup-name", daily(15)}},
       "null"},
      {"backup_image_save",
       InvokeBody::from_bytes(bytes_of(kPicture)),
       {{"x-backup-name", kPictureName}},
       "null"},
      {"backup_list", none, {}, "[{\"name\":\"" + daily(15) + "\",\"size\":2}]"},
      {"backup_read", InvokeBody::from_json({{"name", daily(15)}}), {}, "bytes{}"},
      {"backup_image_list", none, {}, "[{\"name\":\"" + kPictureName + "\",\"size\":5}]"},
      {"backup_image_read", InvokeBody::from_json({{"name", kPictureName}}), {}, "byteshello"},
      {"backup_image_prune",
       InvokeBody::from_json({{"keep", nlohmann::json::array()}}),
       {},
       "null"},
  };
  for (const Call& call : calls) {
    auto pending = app.invoke(call.name, call.body, call.headers);
    ASSERT_TRUE(pending->handled()) << call.name;
    EXPECT_FALSE(pending->reply()) << call.name << " answered on the main thread";
    // One queued item, since the previous call's work was run before this one was made.
    ASSERT_EQ(app.pending_spawned(), 1u) << call.name;
    app.run_spawned();
    auto reply = pending->reply();
    ASSERT_TRUE(reply) << call.name;
    // Flattens the three kinds of reply into one string. An error gets a prefix of its own, so a
    // failing call shows its text in the mismatch.
    const std::string answer =
        reply->kind == Reply::Kind::Bytes
            ? "bytes" + std::string(reply->bytes.begin(), reply->bytes.end())
            : (reply->kind == Reply::Kind::Error ? "error " + reply->error : reply->json.dump());
    EXPECT_EQ(answer, call.answer) << call.name;
  }
  EXPECT_FALSE(fs::exists(images() / kPictureName));  // pruned
  EXPECT_FALSE(fs::exists(backups() / (daily(15) + ".tmp")));
}

// A save held inside its write: its temporary file is a pipe that the test reads.
// Holds the write of one path inside its write step until drained, as a slow device would.
class HeldSave {
 public:
  // Members are initialised in declaration order, so release_ has to stay declared before
  // released_, which takes its future from it. Call wait_until_writing and drain at most once
  // each: a second get_future or set_value throws.
  explicit HeldSave(const fs::path& target) : released_(release_.get_future().share()) {
    platform::set_file_write_fault([this, target](std::string_view step, const fs::path& at) {
      if (step == "write" && at == target) {
        // The hook may be called for the write step more than once, and a second set_value would
        // throw. Waiting on the shared future can be repeated and returns at once after the
        // release.
        std::call_once(entered_once_, [this] { entered_.set_value(); });
        released_.wait();
      }
      return platform::FileWriteFault{};
    });
  }
  ~HeldSave() { platform::set_file_write_fault({}); }
  // The installed hook holds this object's address, so a copy or a move would leave it pointing at
  // the wrong one.
  HeldSave(const HeldSave&) = delete;
  HeldSave& operator=(const HeldSave&) = delete;
  // Returns once the save is inside its write.
  void wait_until_writing() { entered_.get_future().wait(); }
  // Lets the save go on.
  void drain() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  std::once_flag entered_once_;
  std::promise<void> release_;
  std::shared_future<void> released_;
};

TEST_F(BackupCommandsTest, TheExitWaitsForASaveInFlight) {
  ASSERT_EQ(backup_list(app).kind, Reply::Kind::Json);  // makes the folder
  HeldSave held(backups() / daily(15));
  // 1 MiB, passed with a limit of exactly its own size so that it is accepted.
  const std::string big(1 << 20, 'x');
  std::thread saving([&] {
    backup_save(app, InvokeBody::from_bytes(bytes_of(big)), Headers{{"x-backup-name", daily(15)}},
                big.size());
  });
  // Without this the exiting thread could find no save in progress and return at once, proving
  // nothing.
  held.wait_until_writing();
  bool save_over_when_waited = false;
  std::thread exiting([&] {
    wait_for_backup_commands();
    // The save removes its temporary file before its turn ends.
    save_over_when_waited = !fs::exists(backups() / (daily(15) + ".tmp"));
  });
  // The exiting thread may reach its wait before or after this line, and in both cases must return
  // only when the save is over. The release has to precede the joins, or both threads would wait
  // for ever. The join also makes the plain bool readable here.
  held.drain();
  exiting.join();
  saving.join();
  EXPECT_TRUE(save_over_when_waited);
}

// The same cases as the page's tests (page/backup/testing/memoryBackupStore.test.ts).
TEST(BackupFiles, DailyPruneKeepsTheSavedFileAndLaterDates) {
  std::ifstream in(std::string(QUILLETT_FIXTURES) + "/backup/daily-prune.json");
  const auto cases = nlohmann::json::parse(in).at("cases");
  // With an empty list the loop below would pass without checking a thing.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    EXPECT_EQ(
        daily_backups_to_prune(c.at("names").get<std::vector<std::string>>(),
                               c.at("saved").get<std::string>(), c.at("keep").get<std::size_t>()),
        c.at("pruned").get<std::vector<std::string>>())
        << c.at("note").get<std::string>();
  }
}

TEST(BackupFiles, UnkeptImageNames) {
  // One name for each outcome: a picture that is not kept is returned, "x.bin" is ignored for its
  // shape, and the kept picture is left out.
  EXPECT_EQ(unkept_image_names({kPictureName, "x.bin", std::string(64, 'c') + ".bin"},
                               {std::string(64, 'c') + ".bin"}),
            (std::vector<std::string>{kPictureName}));
}

}  // namespace
}  // namespace quillett::backup
