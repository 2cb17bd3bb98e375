/*
 * Looks a command up by name and runs its body, either on the calling thread or as a spawned task.
 * Both ways go through run_answering_once, which turns exceptions and missing answers into error
 * replies.
 */
#include "main/dispatch_command.h"

#include <exception>
#include <memory>
#include <string>

namespace quillett::main {

namespace {

void run_answering_once(const CommandEntry& entry, platform::App& app,
                        platform::IncomingCommand& command) {
  try {
    entry.body(app, command);
  } catch (const std::exception& e) {
    command.responder.respond(platform::Reply::of_error(e.what()));
  } catch (...) {
    command.responder.respond(platform::Reply::of_error("command failed"));
  }
  // A body that returned without answering still answers, so the page's call
  // never hangs.
  if (command.responder.valid()) {
    command.responder.respond(platform::Reply::of_error(
        std::string("command ") + std::string(entry.name) + " gave no answer"));
  }
}

}  // namespace

// The buckets point into the caller's array, which must therefore outlive the table and stay in
// place. A name over 32 bytes gets no bucket, so find never returns it, though entries() still
// lists it.
CommandTable::CommandTable(std::span<const CommandEntry> entries) : entries_(entries) {
  for (const auto& entry : entries) {
    if (entry.name.size() <= kMaxNameLength) by_length_[entry.name.size()].push_back(&entry);
  }
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  if (name.size() > kMaxNameLength) return nullptr;
  // Among entries with the same name, the first in table order wins.
  for (const CommandEntry* entry : by_length_[name.size()]) {
    if (entry->name == name) return entry;
  }
  return nullptr;
}

bool dispatch_with(const CommandTable& table, platform::App& app,
                   platform::IncomingCommand& command) {
  const CommandEntry* entry = table.find(command.name);
  if (entry == nullptr) return false;
  if (entry->runs == Runs::Main) {
    run_answering_once(*entry, app, command);
    return true;
  }
  // std::function needs a copyable callable; the command itself is move-only.
  auto moved = std::make_shared<platform::IncomingCommand>(std::move(command));
  // The task may run after this function returns: the shared pointer keeps the command alive,
  // while app and the entry must outlive the task.
  app.spawn([entry, &app, moved] { run_answering_once(*entry, app, *moved); });
  return true;
}

bool dispatch_command(platform::App& app, platform::IncomingCommand& command) {
  return dispatch_with(program_commands(), app, command);
}

}  // namespace quillett::main
