#pragma once
// The korva command line: one table of commands (cli_commands.cpp), the options every command shares, and the
// rules for output and exit codes. A command is a function over an Invocation; it reads its arguments,
// asks the engine, and prints one Table.
//
// Exit codes: 0 done, 1 bad input (a formula, file or value the engine cannot use), 2 usage (unknown command
// or option, missing argument). Errors are one line on stderr: "korva COMMAND: what went wrong".
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/table_writer.h"
#include "platform/http.h"

namespace korva::cli {

enum ExitCode : int { kExitOk = 0, kExitBadInput = 1, kExitUsage = 2 };

// The longest line of standard input a command holds (64 MiB): far beyond any sequence or formula typed or piped,
// yet bounded, so that a gigabyte on one line is refused rather than held whole.
inline constexpr size_t kMaxInputLine = size_t{1} << 26;

// Thrown by a command for input it cannot use (exit 1) or for a wrong call (exit 2). The text is the whole
// message after "korva COMMAND: ".
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An option of one command beyond the common ones. A flag has no value name.
struct OptionSpec {
    std::string_view name;        // "--type"
    std::string_view valueName;   // "TYPE", or empty for a flag
    std::string_view help;
};

class Invocation;

struct CommandSpec {
    std::string_view name;
    std::string_view arguments;   // as shown in the usage line: "FORMULA..."
    std::string_view summary;     // one line for "korva --help"
    std::string_view description; // the rest of "korva COMMAND --help"; may be empty
    int minArguments = 0;
    int maxArguments = -1;        // -1: no limit
    std::vector<OptionSpec> options = {};
    int (*run)(Invocation&) = nullptr;
    // Help that needs the settings (a default and the file it comes from), printed after the options.
    void (*settingsHelp)(Invocation&, std::ostream&) = nullptr;
};

// Every command, in the order "korva --help" lists them.
const std::vector<CommandSpec>& commands();
const CommandSpec* findCommand(std::string_view name);

// Where the program's files are: the program folder follows from the executable's path, as for the window
// programs (tests pass a path inside a scratch folder).
struct Environment {
    std::string executablePath;
    // The network client of `korva fetch` and `korva entrez`; empty in a build without one.
    HttpTransport web = {};
};

// One run of one command: its arguments and options, the streams, and the engine loaded for it.
class Invocation {
public:
    Invocation(const CommandSpec& command, const Environment& environment, std::istream& in, std::ostream& out,
               std::ostream& err)
        : command_(command), environment_(environment), in_(in), out_(out), err_(err), launchFolder_(startFolder()) {}

    const CommandSpec& command() const { return command_; }
    const Environment& environment() const { return environment_; }
    std::istream& in() { return in_; }
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }

    // Positional arguments, converted from the terminal's UTF-8 to engine text (CP1252).
    const std::vector<std::string>& arguments() const { return arguments_; }
    // The same as given, for file names (which must keep the system's bytes).
    const std::vector<std::string>& rawArguments() const { return rawArguments_; }
    // The arguments with every "-" replaced by the non-blank lines of standard input (trimmed). Throws InputError
    // for a line of standard input longer than kMaxInputLine.
    std::vector<std::string> inputItems();
    // The same items one at a time as standard input is read, so that only one line is ever held. A line longer
    // than `maxLine` bytes is read to its end but not kept: `tooLong` gets its line number instead.
    void forEachInputItem(const std::function<void(const std::string&)>& visit, size_t maxLine,
                          const std::function<void(uint64_t)>& tooLong);
    // A file name from the command line made absolute against the folder korva was started in (the engine's
    // start-up changes the current folder, so relative names must be resolved through this).
    std::string inputPath(const std::string& name) const;

    bool json() const { return json_; }
    const std::optional<std::string>& settingsFile() const { return settingsFile_; }
    const std::optional<std::string>& massFile() const { return massFile_; }
    // A command option given on the command line as engine text ("" for a flag that was given); the last one
    // when it was given more than once.
    std::optional<std::string> option(std::string_view name) const;
    // Every value of an option that may be repeated ("--mod A --mod B"), in command-line order, as engine text.
    std::vector<std::string> optionValues(std::string_view name) const;
    // The value as given, bytes untouched: for a file name in a message.
    std::optional<std::string> rawOption(std::string_view name) const;
    // Every value of a repeated option as given, in command-line order (file names keep their bytes).
    std::vector<std::string> rawOptionValues(std::string_view name) const;
    // A command option naming a file: its value as given, made absolute with inputPath.
    std::optional<std::string> pathOption(std::string_view name) const;
    bool flag(std::string_view name) const { return options_.find(name) != options_.end(); }

    // Loads the settings file and the mass table once, as the workbench does at start; throws InputError
    // when a file named by --settings or --mass-file cannot be read.
    void loadEngine();
    // Prints the result in the chosen form (TSV or JSON).
    void print(const Table& table) { writeTable(table, out_, json_); }

private:
    friend class CommandLineParser;
    static std::string startFolder();
    const CommandSpec& command_;
    const Environment& environment_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    std::string launchFolder_;
    std::vector<std::string> arguments_;
    std::vector<std::string> rawArguments_;
    bool json_ = false;
    std::optional<std::string> settingsFile_;
    std::optional<std::string> massFile_;
    std::map<std::string, std::vector<std::string>, std::less<>> options_;   // values as given
    bool engineLoaded_ = false;
};

// Throws InputError("SHOWN: no such file", "... a folder, not a file", "... cannot be read (REASON)", "... the file is
// empty") when `path` is no file to read; `shown` is the name the user gave. "-" (standard input) always passes.
void requireInputFile(const std::string& path, const std::string& shown, bool emptyIsProblem = true);

// An engine message on one line: its line breaks (CR, as the window programs' message boxes break them) become a
// sentence break, so that "...cut.mgf\rA spectrum..." reads "...cut.mgf. A spectrum...".
std::string oneLine(std::string_view message);

// Runs one command line (args without the program name) and returns the exit code.
int run(const std::vector<std::string>& args, const Environment& environment, std::istream& in,
        std::ostream& out, std::ostream& err);
// The program entry: the program folder is the folder of the executable; messages of the engine go to stderr.
// (The overload above leaves the message sink alone, so tests can record the engine's messages.)
int run(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err, HttpTransport web = {});

}  // namespace korva::cli
