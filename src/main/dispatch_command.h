#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::main {

// Where a command's body runs: on the main thread before dispatch returns, or
// as a task on the worker pool that answers when it finishes.
enum class Runs { Main, Task };

// A body decodes its own arguments and answers through the command's responder.
using CommandBody = void (*)(platform::App&, platform::IncomingCommand&);

// The most a command's request body may hold unless its entry says otherwise.
inline constexpr std::size_t kDefaultBodyLimit = std::size_t{64} * 1024 * 1024;

// The members of the JSON body that a command's body decodes, in the order it decodes them;
// the rest are empty.
using ArgumentKeys = std::array<std::string_view, 2>;

struct CommandEntry {
  std::string_view name;
  Runs runs;
  CommandBody body;
  ArgumentKeys args{};
  // Bytes the transport reads at most (one more shows that a body was larger).
  std::size_t max_body = kDefaultBodyLimit;
};

// Exact, byte-for-byte lookup: names are bucketed by length, so a lookup costs
// one length test and a few comparisons and allocates nothing.
class CommandTable {
 public:
  static constexpr std::size_t kMaxNameLength = 32;

  explicit CommandTable(std::span<const CommandEntry> entries);
  const CommandEntry* find(std::string_view name) const;
  std::span<const CommandEntry> entries() const { return entries_; }

 private:
  std::span<const CommandEntry> entries_;
  std::array<std::vector<const CommandEntry*>, kMaxNameLength + 1> by_length_{};
};

// Runs a command found in `table`; false (command untouched) when the name is
// not there. Every handled call is answered exactly once, also when the body
// throws or returns without answering.
bool dispatch_with(const CommandTable& table, platform::App& app,
                   platform::IncomingCommand& command);

// The program's command handler over its own table.
bool dispatch_command(platform::App& app, platform::IncomingCommand& command);

const CommandTable& program_commands();

// The body limit of `name` in the program's table (the default for other names).
std::size_t command_body_limit(std::string_view name);

}  // namespace quillett::main
