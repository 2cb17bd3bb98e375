// The program's own commands: each entry names a command, where its body runs,
// and the body that decodes the arguments and answers.
#include <vector>

#include "main/command_args.h"
#include "main/dispatch_command.h"

namespace quillett::main {

const CommandTable& program_commands() {
  static const std::vector<CommandEntry> entries{};
  static const CommandTable table(entries);
  return table;
}

}  // namespace quillett::main
