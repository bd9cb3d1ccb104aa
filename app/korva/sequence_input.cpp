#include "app/korva/sequence_input.h"

#include <filesystem>

#include "platform/text_case.h"
#include "platform/text_codec.h"
#include "seqio/library_file.h"

namespace korva::cli {

namespace {

// "--fasta FILE", "--in FILE": how an option is named in a usage message.
std::string fileOptionText(std::string_view option) { return std::string(option) + " FILE"; }

}  // namespace

SequenceInput::SequenceInput(Invocation& call, SequenceInputOptions options)
    : call_(call), options_(std::move(options)) {
    source_.setResidueLimit(options_.residueLimit);
    source_.setFastaRecords(options_.fastaRecords);
    source_.setImportFeatures(options_.importFeatures);

    std::vector<std::string> sources{fileOptionText("--fasta")};
    int given = call.option("--fasta") ? 1 : 0;
    for (std::string_view other : options_.otherFileOptions) {
        sources.push_back(fileOptionText(other));
        if (call.option(other)) {
            ++given;
            otherOption_ = other;
        }
    }
    if (!call.arguments().empty() && options_.argumentsAreSequences) ++given;
    if (given == 0 && !options_.argumentsAreSequences) {
        open("-");
        return;
    }
    if (given > 1) {
        if (sources.size() == 1) throw UsageError("give " + std::string(options_.noun) + " or --fasta FILE, not both");
        std::string list = "give " + std::string(options_.noun);
        for (size_t k = 0; k < sources.size(); ++k) list += (k + 1 == sources.size() ? " or " : ", ") + sources[k];
        throw UsageError(list + ", only one of them");
    }
    if (given == 0) {
        std::string list = "missing " + std::string(options_.arguments);
        for (size_t k = 0; k < sources.size(); ++k) list += (k + 1 == sources.size() ? " or " : ", ") + sources[k];
        throw UsageError(list);
    }
    // The name as given, not as engine text: file names keep the system's bytes.
    if (const std::optional<std::string> fasta = call.option("--fasta"))
        open(*fasta == "-" ? *fasta : *call.pathOption("--fasta"));
}

void SequenceInput::open(const std::string& name) {
    fromFile_ = true;
    requireInputFile(name, name);
    const bool opened = name == "-" ? source_.openStream(call_.in()) : source_.open(absolutePath(name));
    if (!opened) throw InputError(source_.error());
}

bool SequenceInput::forEach(const std::function<void(const InputSequence&)>& visit) {
    if (!fromFile_) {
        // Standard input is read a line at a time, as a file is read an entry at a time.
        bool sound = true;
        call_.forEachInputItem([&](const std::string& item) { visit({item, item, item, nullptr}); }, kMaxInputLine,
                               [&](uint64_t number) {
                                   call_.err() << "korva " << call_.command().name << ": line " << number
                                               << " of standard input: more than " << kMaxInputLine
                                               << " bytes; give so long a sequence as a file with --fasta\n";
                                   sound = false;
                               });
        return sound;
    }
    SequenceEntry entry;
    std::string numbered;
    bool sound = true;
    while (source_.next(entry)) {
        if (entry.name.empty()) numbered = "entry " + std::to_string(entry.number);
        const std::string_view label = entry.name.empty() ? std::string_view(numbered) : std::string_view(entry.name);
        // Said before the entry's row, which is still given: the exit code tells that it may not be whole.
        for (const std::string& warning : entry.warnings) {
            call_.err() << "korva " << call_.command().name << ": " << cp1252ToUtf8(label) << ": "
                        << cp1252ToUtf8(warning) << '\n';
            sound = false;
        }
        // A cut entry is worked on as far as it was read, and said: the rows are of its start only. Commands that
        // take entries past a record's length set a limit of their own and say themselves what goes beyond it.
        if (options_.residueLimit == kMaxResidues && entry.residues.size() < entry.length) {
            call_.err() << "korva " << call_.command().name << ": " << cp1252ToUtf8(label) << ": " << entry.length
                        << " residues, more than the " << entry.residues.size()
                        << " this command takes; only the first " << entry.residues.size() << " were used\n";
            sound = false;
        }
        visit({entry.name, label, entry.residues, &entry});
    }
    if (!source_.failed()) return sound;
    call_.err() << "korva " << call_.command().name << ": " << cp1252ToUtf8(source_.error()) << '\n';
    return false;
}

std::string typedResidues(std::string_view text, bool raiseCase) {
    std::string residues;
    residues.reserve(text.size());
    for (char c : text) {
        if (static_cast<uint8_t>(c) <= 32) continue;
        residues += raiseCase ? asciiUpper(c) : c;
    }
    return residues;
}

std::string absolutePath(const std::string& name) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.string();
}

std::optional<std::string> openInOrFindLibrary(Invocation& call, SequenceInput& input) {
    // File names keep the system's bytes: engine text (CP1252) would name another file.
    const std::optional<std::string> in = call.rawOption("--in");
    const std::string path = *call.pathOption("--in");
    requireInputFile(path, *in);
    switch (FileKind(path)) {
        case LibraryFileKind::SingleRecordLibrary:
        case LibraryFileKind::MultiRecordLibrary: return path;
        case LibraryFileKind::Missing: throw InputError("cannot read " + *in + " (missing or empty)");
        // FastA, Swiss-Prot/EMBL, GenBank, compressed or large: the sequence source tells them apart.
        default: input.open(path); return std::nullopt;
    }
}

}  // namespace korva::cli
