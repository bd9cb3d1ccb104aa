/*
 * Runs one command line. It finds the command by the first argument, parses the rest against that
 * command's options and the common ones into an Invocation, calls the command's run, and turns
 * UsageError into exit 2 and InputError into exit 1. Invocation then gives commands their option
 * values and input items. Values are converted to CP1252 unless taken raw, the last of a repeated
 * option wins, and "-" arguments are read from standard input line by line. The outer run installs
 * a message sink with the command's prefix. It flushes the output at the end, so a failed write
 * can never leave exit 0.
 */
#include "app/korva/cli.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "core/program_folders.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/text_util.h"

namespace korva::cli {

namespace {

// Starts every message and help line.
constexpr std::string_view kProgram = "korva";
constexpr std::string_view kVersion = "7.0";

// Options every command takes. Only arguments beginning with "--" are options: a formula such as
// "-H2O1+C2H2O1" or a lone "-" (standard input) is an argument.
const std::vector<OptionSpec>& commonOptions() {
    // Built once on first use. The parser searches the command's own options before these, so a
    // command option of the same name would win.
    static const std::vector<OptionSpec> options = {
        {"--json", "", "print JSON instead of a tab-separated table"},
        {"--settings", "FILE", "read this settings file instead of KORVA.INI in the program folder"},
        {"--mass-file", "FILE", "read residue masses from this mass file instead of AA_MASS.MSS"},
        {"--help", "", "show this help"},
    };
    return options;
}

const OptionSpec* findOption(const std::vector<OptionSpec>& options, std::string_view name) {
    auto it = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
    return it == options.end() ? nullptr : &*it;
}

// The name and value column is padded to 22 characters, or followed by two spaces when longer. For
// example, "  --mass-range LOW-HIGH" has 23 characters and gets two spaces.
void printOptions(std::ostream& out, const std::vector<OptionSpec>& options) {
    for (const OptionSpec& option : options) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty()) left += " " + std::string(option.valueName);
        if (left.size() < 22) left.resize(22, ' ');
        else left += "  ";
        out << left << option.help << '\n';
    }
}

std::string usageLine(const CommandSpec& command) {
    std::string line = std::string(kProgram) + " " + std::string(command.name) + " [OPTIONS]";
    if (!command.arguments.empty()) line += " " + std::string(command.arguments);
    return line;
}

void printCommandHelp(const CommandSpec& command, std::ostream& out) {
    out << "usage: " << usageLine(command) << "\n\n" << command.summary << '\n';
    if (!command.description.empty()) out << '\n' << command.description << '\n';
    out << "\noptions:\n";
    printOptions(out, command.options);
    // The command's own options come first, then the common ones.
    printOptions(out, commonOptions());
}

void printProgramHelp(std::ostream& out) {
    out << "usage: " << kProgram << " COMMAND [OPTIONS] [ARGUMENTS]\n\n"
        << "The korva engine on the command line. Output is a tab-separated table with a header line,\n"
        << "or JSON with --json. Exit codes: 0 done, 1 bad input, 2 usage error.\n\ncommands:\n";
    for (const CommandSpec& command : commands()) {
        std::string left = "  " + std::string(command.name);
        // Command names are padded to 14 characters, the same way printOptions pads options.
        if (left.size() < 14) left.resize(14, ' ');
        else left += "  ";
        out << left << command.summary << '\n';
    }
    out << "\nRun \"" << kProgram << " COMMAND --help\" for the arguments and options of a command.\n";
}

}  // namespace

// Splits one command line into the Invocation's fields; throws UsageError.
class CommandLineParser {
public:
    // Only an argument of at least three characters starting with "--" is an option, so "-", "-x"
    // and formulas are arguments, and everything after a lone "--" is too. A value comes after '='
    // or from the next argument, even one starting with "--". Flags refuse an inline value.
    // --help, --json, --settings and --mass-file set fields directly, and every other option
    // collects its values in order. For example, "--step=0.1" stores "0.1" under "--step".
    static bool parse(Invocation& call, const std::vector<std::string>& args) {
        bool help = false;
        bool optionsEnded = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
                if (!optionsEnded && arg == "--") {
                    optionsEnded = true;
                    continue;
                }
                // Arguments are kept both converted to CP1252 and as typed, so both forms stay
                // reachable.
                call.arguments_.push_back(utf8ToCp1252(arg));
                call.rawArguments_.push_back(arg);
                continue;
            }
            std::string name = arg;
            std::optional<std::string> inlineValue;
            if (auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
            const OptionSpec* known = findOption(call.command_.options, name);
            if (!known) known = findOption(commonOptions(), name);
            if (!known) throw UsageError("unknown option " + name);
            std::string value;
            if (!known->valueName.empty()) {
                if (inlineValue) {
                    value = *inlineValue;
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    throw UsageError(name + " needs a value (" + std::string(known->valueName) + ")");
                }
            } else if (inlineValue) {
                throw UsageError(name + " takes no value");
            }
            if (name == "--help") help = true;
            else if (name == "--json") call.json_ = true;
            else if (name == "--settings") call.settingsFile_ = value;
            else if (name == "--mass-file") call.massFile_ = value;
            else call.options_[name].push_back(value);
        }
        // With --help, the argument count is not checked, but an unknown option before or after it
        // has already thrown.
        if (help) return false;
        const int count = static_cast<int>(call.arguments_.size());
        const CommandSpec& command = call.command_;
        if (count < command.minArguments)
            throw UsageError(command.arguments.empty() ? std::string("missing argument")
                                                       : "missing " + std::string(command.arguments));
        // A negative maxArguments means there is no upper limit.
        if (command.maxArguments >= 0 && count > command.maxArguments)
            throw UsageError(command.maxArguments == 0 ? "takes no arguments" : "too many arguments");
        return true;
    }
};

namespace {

// One line of `in` into `line`, its LF dropped; false at the end of the input. A line longer than `maxLine` is read
// to its end and dropped: `line` is then empty and `tooLong` true.
bool readBoundedLine(std::istream& in, std::string& line, size_t maxLine, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Bytes are taken straight from the stream buffer, so eofbit has to be set by hand at the end.
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without LF still counts: `any` makes it return true once, and the next
            // call then returns false.
            return any;
        }
        any = true;
        if (c == '\n') return true;
        if (tooLong) continue;
        if (line.size() < maxLine) {
            line += static_cast<char>(c);
        } else {
            tooLong = true;
            // Swapping with an empty string frees the memory already read, not just the length.
            // For example, with maxLine 4, "abcdef\n" returns true with an empty line and tooLong
            // set.
            std::string().swap(line);
        }
    }
}

}  // namespace

// Arguments other than "-" are visited as they are, already converted. Each "-" reads lines from
// in_. Line numbers count every line, blank or too long, and are 1-based. A blank line, after
// trimming, is skipped; a too long one goes to `tooLong` and is skipped.
void Invocation::forEachInputItem(const std::function<void(const std::string&)>& visit, size_t maxLine,
                                  const std::function<void(uint64_t)>& tooLong) {
    for (const std::string& argument : arguments_) {
        if (argument != "-") {
            visit(argument);
            continue;
        }
        std::string line;
        bool cut = false;
        for (uint64_t number = 1; readBoundedLine(in_, line, maxLine, cut); ++number) {
            if (cut) {
                tooLong(number);
                continue;
            }
            const std::string_view item = trimBlanks(line);
            if (!item.empty()) visit(utf8ToCp1252(item));
        }
    }
}

std::vector<std::string> Invocation::inputItems() {
    std::vector<std::string> items;
    // The first too long line throws InputError with its line number, so no items are returned.
    forEachInputItem([&](const std::string& item) { items.push_back(item); }, kMaxInputLine, [](uint64_t number) {
        throw InputError("line " + std::to_string(number) + " of standard input is longer than " +
                         std::to_string(kMaxInputLine) + " bytes");
    });
    return items;
}

std::optional<std::string> Invocation::option(std::string_view name) const {
    auto it = options_.find(name);
    if (it == options_.end()) return std::nullopt;
    // The last value wins, converted to CP1252.
    return utf8ToCp1252(it->second.back());
}

std::vector<std::string> Invocation::optionValues(std::string_view name) const {
    std::vector<std::string> values;
    if (auto it = options_.find(name); it != options_.end())
        for (const std::string& value : it->second) values.push_back(utf8ToCp1252(value));
    return values;
}

std::optional<std::string> Invocation::rawOption(std::string_view name) const {
    auto it = options_.find(name);
    if (it == options_.end()) return std::nullopt;
    // The last value exactly as typed, for names shown back to the user.
    return it->second.back();
}

std::vector<std::string> Invocation::rawOptionValues(std::string_view name) const {
    auto it = options_.find(name);
    return it == options_.end() ? std::vector<std::string>() : it->second;
}

std::optional<std::string> Invocation::pathOption(std::string_view name) const {
    auto it = options_.find(name);
    if (it == options_.end()) return std::nullopt;
    // The last value, resolved by inputPath against the launch folder.
    return inputPath(it->second.back());
}

std::string Invocation::startFolder() { return CurrentFolder(); }

std::string Invocation::inputPath(const std::string& name) const {
    // An empty name, a name starting with '/' or an empty launch folder leaves the name unchanged.
    // Any other name is joined to the launch folder.
    if (name.empty() || name.front() == '/' || launchFolder_.empty()) return name;
    return joinPath(launchFolder_, name);
}

void requireInputFile(const std::string& path, const std::string& shown, bool emptyIsProblem) {
    // "-" means standard input and has no file to check.
    if (path == "-") return;
    if (const std::string problem = inputFileProblem(path, emptyIsProblem); !problem.empty())
        throw InputError(shown + ": " + problem);
}

// Joins a message into one line. A CRLF counts as a single break, spaces before a break are
// dropped, and breaks at the start or end add nothing. A break becomes " " after punctuation and
// ". " otherwise. For example, "a\n\nb" gives "a. b", and "Error:\r\nbad" gives "Error: bad".
std::string oneLine(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 8);
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty() || i + 1 >= message.size()) continue;
        const char last = text.back();
        text += last == '.' || last == ':' || last == ';' || last == '!' || last == '?' || last == ',' ? " " : ". ";
    }
    return text;
}

// Linear search by exact name; nullptr when none matches.
const CommandSpec* findCommand(std::string_view name) {
    const auto& all = commands();
    auto it = std::find_if(all.begin(), all.end(), [&](const CommandSpec& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

namespace {

// Program help and --version are answered before any command lookup. A command's --help prints its
// help and optional settings help and returns 0 without running it. Only UsageError and InputError
// are caught here.
int runCommandLine(const std::vector<std::string>& args, const Environment& environment, std::istream& in,
                   std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kProgram << ": missing command (run \"" << kProgram << " --help\" for the list)\n";
        return kExitUsage;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "help") {
        printProgramHelp(out);
        return kExitOk;
    }
    if (name == "--version") {
        out << kProgram << ' ' << kVersion << '\n';
        return kExitOk;
    }
    const CommandSpec* command = findCommand(name);
    if (!command) {
        err << kProgram << ": unknown command \"" << name << "\" (run \"" << kProgram << " --help\" for the list)\n";
        return kExitUsage;
    }
    const std::string prefix = std::string(kProgram) + " " + std::string(command->name) + ": ";
    Invocation call(*command, environment, in, out, err);
    try {
        if (!CommandLineParser::parse(call, {args.begin() + 1, args.end()})) {
            printCommandHelp(*command, out);
            if (command->settingsHelp) command->settingsHelp(call, out);
            return kExitOk;
        }
        const int code = command->run(call);
        out.flush();
        return code;
    } catch (const UsageError& e) {
        err << prefix << e.what() << " (see \"" << kProgram << ' ' << command->name << " --help\")\n";
        return kExitUsage;
    } catch (const InputError& e) {
        err << prefix << oneLine(e.what()) << '\n';
        return kExitBadInput;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, const Environment& environment, std::istream& in,
        std::ostream& out, std::ostream& err) {
    const int code = runCommandLine(args, environment, in, out, err);
    // A full disk or a closed pipe shows only here, at the flush: a cut result must never end with exit 0.
    out.flush();
    if (out) return code;
    const CommandSpec* command = args.empty() ? nullptr : findCommand(args.front());
    err << kProgram << (command ? " " + std::string(command->name) : std::string()) << ": "
        << "cannot write the output (disk full, or the reader went away); what was written is incomplete\n";
    // A failed write turns exit 0 into kExitBadInput and keeps any code that was already nonzero.
    return code == kExitOk ? kExitBadInput : code;
}

// The prefix is worked out before parsing, from the first argument alone, so it names the command
// even when parsing later fails; an unknown or missing command gives the bare program prefix. The
// executable's path and the HTTP transport are handed to the Invocation through Environment.
int run(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err, HttpTransport web) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The engine's own messages start as the command's errors do.
    const CommandSpec* command = args.empty() ? nullptr : findCommand(args.front());
    StderrSink sink(MessageAnswer::No, std::string(kProgram) + (command ? " " + std::string(command->name) : "") + ": ");
    ScopedMessageSink scoped(sink);
    return run(args, Environment{RunningExecutablePath(), std::move(web)}, in, out, err);
}

}  // namespace korva::cli
