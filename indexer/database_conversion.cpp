#include "indexer/database_conversion.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "indexer/database_format.h"
#include "indexer/index_files.h"
#include "platform/file_util.h"

namespace korva {

namespace {

constexpr size_t kReadChunk = size_t{1} << 20;
constexpr size_t kFlushBytes = size_t{1} << 20;
constexpr int64_t kProgressStep = int64_t{1} << 20;
constexpr size_t kResiduesPerLine = 60;

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where the output goes: a file that appears only at commit(), or a string (tests, fuzzing). Small writes are
// gathered so a large database is written in big blocks.
class Output {
public:
    explicit Output(const std::string& path) : file_(std::make_unique<AtomicFileWriter>(path)) {}
    explicit Output(std::string& text) : text_(&text) {}
    ~Output() = default;

    void append(std::string_view bytes) {
        pending_.append(bytes);
        written_ += static_cast<int64_t>(bytes.size());
        if (pending_.size() >= kFlushBytes) flush();
    }
    int64_t written() const { return written_; }
    bool ok() const { return !file_ || file_->ok(); }
    std::string error() const { return file_ ? file_->result().error : std::string(); }
    bool flush() {
        if (text_) text_->append(pending_);
        else if (file_->ok()) file_->append(pending_);
        pending_.clear();
        return ok();
    }
    bool commit(std::string& error) {
        if (!flush()) {
            error = this->error();
            return false;
        }
        if (!file_) return true;
        const WriteResult result = file_->commit();
        if (!result) error = result.error;
        return result.ok;
    }

private:
    std::unique_ptr<AtomicFileWriter> file_;
    std::string* text_ = nullptr;
    std::string pending_;
    int64_t written_ = 0;
};

// Residues in lines of 60, each line ended with CR LF.
void writeResidues(Output& out, std::string_view residues) {
    for (size_t i = 0; i < residues.size(); i += kResiduesPerLine) {
        out.append(residues.substr(i, kResiduesPerLine));
        out.append("\r\n");
    }
}

// Reports progress about once per MiB read; false when the user cancelled.
class Pacer {
public:
    Pacer(const ProgressFn& progress, const DatabaseLineReader& reader) : progress_(progress), reader_(reader) {}
    bool keepGoing() {
        if (reader_.offset() < next_) return true;
        next_ = reader_.offset() + kProgressStep;
        return reportProgress(progress_, reader_.offset(), reader_.compressedSize());
    }

private:
    const ProgressFn& progress_;
    const DatabaseLineReader& reader_;
    int64_t next_ = 0;
};

ConversionResult failed(std::string error) {
    ConversionResult result;
    result.status = ConversionStatus::Failed;
    result.error = std::move(error);
    return result;
}

ConversionResult cancelled(ConversionResult result) {
    result.status = ConversionStatus::Cancelled;
    result.error = "cancelled";
    return result;
}

bool openInput(DatabaseLineReader& reader, const std::string& path, ConversionResult& result) {
    if (reader.open(path)) return true;
    result = failed(reader.error());
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Line reader

struct DatabaseLineReader::Gz {
    gzFile file = nullptr;
    ~Gz() {
        if (file) gzclose(file);
    }
};

DatabaseLineReader::DatabaseLineReader() = default;
DatabaseLineReader::~DatabaseLineReader() = default;

bool DatabaseLineReader::open(const std::string& path) {
    const std::string problem = inputFileProblem(path, false);
    if (!problem.empty()) {
        error_ = path + ": " + problem;
        return false;
    }
    gz_ = std::make_unique<Gz>();
    gz_->file = gzopen(path.c_str(), "rb");
    if (!gz_->file) {
        error_ = path + ": cannot be opened (" + std::strerror(errno) + ")";
        gz_.reset();
        return false;
    }
    gzbuffer(gz_->file, 1 << 18);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    fileSize_ = ec ? 0 : static_cast<int64_t>(size);
    buffer_.resize(kReadChunk);
    return true;
}

void DatabaseLineReader::openBuffer(std::string bytes) {
    buffer_ = std::move(bytes);
    end_ = buffer_.size();
    memory_ = true;
    eof_ = true;
    fileSize_ = static_cast<int64_t>(buffer_.size());
}

bool DatabaseLineReader::fill() {
    if (memory_ || eof_ || !gz_) return false;
    // Keep the unread rest at the front so a line may grow past one chunk.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (buffer_.size() - end_ < kReadChunk / 2) buffer_.resize(std::max(buffer_.size() * 2, end_ + kReadChunk));
    const int want = static_cast<int>(std::min<size_t>(buffer_.size() - end_, 1u << 30));
    const int got = gzread(gz_->file, buffer_.data() + end_, static_cast<unsigned>(want));
    if (got < 0) {
        int code = 0;
        error_ = std::string("read error: ") + gzerror(gz_->file, &code);
        eof_ = true;
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
}

bool DatabaseLineReader::next(std::string& line) {
    std::string_view view;
    if (!nextView(view)) return false;
    line.assign(view);
    return true;
}

bool DatabaseLineReader::nextView(std::string_view& line) {
    if (!error_.empty()) return false;
    size_t scanFrom = pos_;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(buffer_.data() + scanFrom, '\n', end_ - scanFrom));
        if (lf) {
            const size_t stop = static_cast<size_t>(lf - buffer_.data());
            lastCr_ = stop > pos_ && buffer_[stop - 1] == '\r';
            line = std::string_view(buffer_.data() + pos_, stop - pos_ - (lastCr_ ? 1 : 0));
            lineStart_ = offset_;
            offset_ += static_cast<int64_t>(stop + 1 - pos_);
            pos_ = stop + 1;
            lastEnded_ = true;
            return true;
        }
        const size_t scanned = end_ - pos_;
        if (!fill()) break;
        scanFrom = pos_ + scanned;
    }
    if (!error_.empty() || pos_ >= end_) return false;
    lastCr_ = false;
    line = std::string_view(buffer_.data() + pos_, end_ - pos_);
    lineStart_ = offset_;
    offset_ += static_cast<int64_t>(end_ - pos_);
    pos_ = end_;
    lastEnded_ = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Swiss-Prot

namespace {

// The name of a "DE" block: the first "Full=" of the current layout without its evidence braces, else the old
// one-line description without its final ".".
std::string swissProtName(const std::vector<std::string>& deLines) {
    for (const std::string& line : deLines) {
        const size_t full = line.find("Full=");
        if (full == std::string::npos) continue;
        std::string_view name = std::string_view(line).substr(full + 5);
        if (const size_t semi = name.rfind(';'); semi != std::string_view::npos) name = name.substr(0, semi);
        if (const size_t brace = name.find(" {"); brace != std::string_view::npos) name = name.substr(0, brace);
        return std::string(trimmed(name));
    }
    if (deLines.empty()) return {};
    std::string_view text = trimmed(std::string_view(deLines.front()).substr(std::min<size_t>(5, deLines.front().size())));
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::string(trimmed(text));
}

std::string secondWord(std::string_view line) {
    if (line.size() <= 5) return {};
    std::string_view rest = line.substr(5);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ';')) rest.remove_prefix(1);
    const size_t stop = rest.find_first_of(" ;");
    return std::string(rest.substr(0, stop));
}

struct FlatEntry {
    int64_t start = -1;
    std::string id, accession, species;
    std::vector<std::string> description;
    std::string residues;
    bool inSequence = false;
    bool hasSequence = false;
    void clear() { *this = FlatEntry{}; }
};

void writeFlatEntry(FlatEntry& entry, Output& out, std::vector<AnnotationIndexRecord>& index,
                    ConversionResult& result) {
    ++result.read;
    if (!entry.hasSequence || entry.residues.empty()) {
        ++result.skipped;
        return;
    }
    std::string description = swissProtName(entry.description);
    if (description.size() < 2) description = "Unnamed sequence";
    if (!entry.species.empty()) description += " - " + entry.species;
    index.push_back({entry.start, out.written()});
    out.append(">sp|" + entry.accession + "|" + entry.id + " " + description + "\r\n");
    writeResidues(out, entry.residues);
    ++result.written;
}

ConversionResult convertFlat(DatabaseLineReader& reader, Output& out, std::vector<AnnotationIndexRecord>& index,
                             const ProgressFn& progress) {
    ConversionResult result;
    Pacer pacer(progress, reader);
    FlatEntry entry;
    std::string_view line;
    while (reader.nextView(line)) {
        if (!pacer.keepGoing()) return cancelled(result);
        if (entry.start < 0) {
            if (trimmed(line).empty()) continue;
            entry.start = reader.lineStart();
        }
        if (line.starts_with("/")) {
            writeFlatEntry(entry, out, index, result);
            entry.clear();
            continue;
        }
        const std::string_view code = line.substr(0, 2);
        if (entry.inSequence && code == "  ") {
            for (const char c : line)
                if (isLetter(static_cast<unsigned char>(c))) entry.residues += c;
            continue;
        }
        entry.inSequence = false;
        if (code == "ID" && entry.id.empty()) entry.id = secondWord(line);
        else if (code == "AC" && entry.accession.empty()) entry.accession = secondWord(line);
        else if (code == "DE") entry.description.emplace_back(line);
        else if (code == "OS" && entry.species.empty()) {
            std::string_view os = trimmed(line.substr(std::min<size_t>(5, line.size())));
            if (!os.empty() && os.back() == '.') os.remove_suffix(1);
            entry.species = std::string(os);
        } else if (code == "SQ") {
            entry.inSequence = true;
            entry.hasSequence = true;
        }
    }
    if (!reader.error().empty()) return failed(reader.error());
    // A last entry whose "//" line was lost still has its sequence.
    if (entry.start >= 0) writeFlatEntry(entry, out, index, result);
    result.status = ConversionStatus::Done;
    return result;
}

double daysSince1899(std::time_t t) {
    return 25569.0 + static_cast<double>(t) / 86400.0;
}

}  // namespace

ConversionResult convertSwissProt(const std::string& flatFile, const std::string& outputBase,
                                  const ProgressFn& progress) {
    ConversionResult result;
    DatabaseLineReader reader;
    if (!openInput(reader, flatFile, result)) return result;
    const std::string fastaPath = outputBase + ".SEQ";
    std::error_code ec;
    if (std::filesystem::exists(fastaPath, ec) && std::filesystem::equivalent(fastaPath, flatFile, ec))
        return failed("the output " + fastaPath + " is the flat file itself");
    Output out(fastaPath);
    std::vector<AnnotationIndexRecord> index;
    result = convertFlat(reader, out, index, progress);
    if (result.status != ConversionStatus::Done) return result;
    std::string error;
    if (!out.commit(error)) return failed(error);
    if (!writeAnnotationIndex(outputBase, index, error)) return failed(error);
    ConversionDescriptor descriptor;
    descriptor.flatFileName = fileNameOf(flatFile);
    const auto when = std::filesystem::last_write_time(flatFile, ec);
    const std::time_t t = ec ? std::time(nullptr)
                             : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
    descriptor.created = daysSince1899(t);
    descriptor.entries = result.read;
    const WriteResult fc1 = writeFileAtomically(conversionDescriptorPath(outputBase),
                                                formatConversionDescriptor(descriptor));
    if (!fc1) return failed(fc1.error);
    result.output = fastaPath;
    return result;
}

ConversionResult convertSwissProtText(std::string flat, std::string& fasta, std::string& indexBytes) {
    DatabaseLineReader reader;
    reader.openBuffer(std::move(flat));
    Output out(fasta);
    std::vector<AnnotationIndexRecord> index;
    ConversionResult result = convertFlat(reader, out, index, {});
    std::string error;
    out.commit(error);
    for (const AnnotationIndexRecord& record : index) appendAnnotationIndexRecord(indexBytes, record, IndexLayout::Wide);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Non-redundant FastA

namespace {

// Control characters (NCBI's Ctrl-A between merged titles, tabs) become blanks so the words stay apart.
std::string headerText(std::string_view line) {
    std::string text(line);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return std::string(trimmed(text));
}

// Cuts `text` to `max` characters, back to its last blank within the last `window` characters of the cut.
std::string cutAtBlank(std::string_view text, size_t max, size_t window) {
    if (text.size() <= max) return std::string(text);
    std::string_view cut = text.substr(0, max);
    const size_t from = max > window ? max - window : 0;
    const size_t blank = cut.rfind(' ');
    // A cut that falls on a word's end keeps that word.
    if (text[max] != ' ' && blank != std::string_view::npos && blank >= from) cut = cut.substr(0, blank);
    return std::string(trimmed(cut));
}

}  // namespace

std::string shortenedHeader(std::string_view header, int maxLength) {
    return cutAtBlank(headerText(header), static_cast<size_t>(std::max(1, maxLength)), 10);
}

std::string emblHeader(std::string_view header, int maxLength) {
    const std::string text = headerText(header);
    const size_t max = static_cast<size_t>(std::max(1, maxLength));
    size_t close = std::string::npos;
    for (size_t back = 0; back < 3 && back < text.size(); ++back)
        if (text[text.size() - 1 - back] == ']') {
            close = text.size() - 1 - back;
            break;
        }
    size_t open = std::string::npos;
    if (close != std::string::npos) {
        const size_t lowest = std::max<size_t>(10, close > 50 ? close - 50 : 0);
        for (size_t i = close; i-- > lowest;)
            if (text[i] == '[') {
                open = i;
                break;
            }
    }
    if (open == std::string::npos) return cutAtBlank(text, max, 5);
    const std::string species = text.substr(open + 1, close - open - 1);
    // The species goes to the end behind "#" whatever the description's length, so it survives the cut.
    if (species.size() + 2 + 10 > max) return cutAtBlank(text, max, 5);
    const std::string description = std::string(trimmed(std::string_view(text).substr(0, open)));
    return cutAtBlank(description, max - species.size() - 2, 5) + " #" + species;
}

namespace {

ConversionResult convertNr(DatabaseLineReader& reader, Output& out, const NonRedundantOptions& options,
                           const ProgressFn& progress) {
    ConversionResult result;
    Pacer pacer(progress, reader);
    std::string_view line;
    std::string residues;
    bool inEntry = false;
    bool stopped = false;   // a "*" ended the entry's residues
    auto finish = [&] {
        if (!inEntry) return;
        writeResidues(out, residues);
        ++result.written;
        residues.clear();
    };
    while (reader.nextView(line)) {
        if (!pacer.keepGoing()) return cancelled(result);
        if (line.starts_with(">")) {
            finish();
            inEntry = true;
            stopped = false;
            ++result.read;
            const std::string_view header = line.substr(1);
            const std::string shortened = options.kind == NonRedundantKind::Embl
                                              ? emblHeader(header, options.maxNameLength)
                                              : shortenedHeader(header, options.maxNameLength);
            out.append(">" + shortened + "\r\n");
            continue;
        }
        if (!inEntry || stopped) continue;
        for (const char c : line) {
            if (c == '*') {
                stopped = true;
                break;
            }
            if (!isLetter(static_cast<unsigned char>(c))) continue;
            residues += options.upperCase && c >= 'a' ? static_cast<char>(c - 32) : c;
        }
    }
    if (!reader.error().empty()) return failed(reader.error());
    finish();
    result.status = ConversionStatus::Done;
    return result;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

ConversionResult convertNonRedundant(const std::string& input, const std::string& output,
                                     const NonRedundantOptions& options, const ProgressFn& progress) {
    ConversionResult result;
    if (sameFile(input, output) || input == output) return failed("Output file name has to be different from input name");
    DatabaseLineReader reader;
    if (!openInput(reader, input, result)) return result;
    Output out(output);
    result = convertNr(reader, out, options, progress);
    if (result.status != ConversionStatus::Done) return result;
    std::string error;
    if (!out.commit(error)) return failed(error);
    result.output = output;
    return result;
}

ConversionResult convertNonRedundantText(std::string input, const NonRedundantOptions& options, std::string& text) {
    DatabaseLineReader reader;
    reader.openBuffer(std::move(input));
    Output out(text);
    ConversionResult result = convertNr(reader, out, options, {});
    std::string error;
    out.commit(error);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Line ends

ConversionResult convertLineEnds(const std::string& input, const std::string& output, bool checkAccessionOnly,
                                 const ProgressFn& progress) {
    ConversionResult result;
    const std::string target = output.empty() ? input : output;
    if (!output.empty() && sameFile(input, output)) return failed("Output file name has to be different from input name");
    DatabaseLineReader reader;
    if (!openInput(reader, input, result)) return result;
    {
        // A compressed file replaced by its text would be a surprise: it needs a name of its own.
        std::FILE* f = std::fopen(input.c_str(), "rb");
        unsigned char magic[2] = {0, 0};
        const bool gz = f && std::fread(magic, 1, 2, f) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
        if (f) std::fclose(f);
        if (gz && output.empty()) return failed(input + ": compressed; give the converted file a name of its own");
    }
    Output out(target);
    Pacer pacer(progress, reader);
    std::string_view line;
    while (reader.nextView(line)) {
        if (!pacer.keepGoing()) return cancelled(result);
        ++result.read;
        out.append(line);
        if (checkAccessionOnly && line.size() > 1 && line[0] == '>' && line.find_first_of(" \t\x01") == std::string::npos) {
            out.append(" ");
            out.append(line.substr(1));
        }
        if (reader.lastLineEnded()) out.append("\r\n");
    }
    if (!reader.error().empty()) return failed(reader.error());
    std::string error;
    if (!out.commit(error)) return failed(error);
    result.written = result.read;
    result.output = target;
    result.status = ConversionStatus::Done;
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Composition and mass filter

int filterResidueIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    const size_t at = kFilterResidues.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool filterAccepts(std::string_view residues, const FilterOptions& options) {
    const int64_t length = static_cast<int64_t>(residues.size());
    if (length < kFilterMinimumLength) return false;
    std::array<int64_t, 20> counts{};
    for (const char c : residues)
        if (const int i = filterResidueIndex(c); i >= 0) ++counts[static_cast<size_t>(i)];
    if (!options.ignoreComposition) {
        for (size_t i = 0; i < counts.size(); ++i) {
            const double percent = static_cast<double>(counts[i]) * 100.0 / static_cast<double>(length);
            if (percent < options.low[i] || percent > options.high[i]) return false;
        }
    }
    if (!options.ignoreMass) {
        int64_t mass = kFilterWaterMass;
        for (size_t i = 0; i < counts.size(); ++i) mass += counts[i] * kFilterResidueMasses[i];
        double low = options.lowKda * 1e6, high = options.highKda * 1e6;
        if (low > high) std::swap(low, high);
        if (static_cast<double>(mass) < low || static_cast<double>(mass) > high) return false;
    }
    return true;
}

namespace {

std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::pair<double, double>> parseRange(std::string_view text) {
    const size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    const auto low = parseNumber(text.substr(0, dash));
    const auto high = parseNumber(text.substr(dash + 1));
    if (!low || !high) return std::nullopt;
    return std::pair{*low, *high};
}

}  // namespace

bool parseCompositionLimits(std::string_view text, FilterOptions& options, std::string& error) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        const auto range = item.size() > 2 && item[1] == '=' ? parseRange(item.substr(2)) : std::nullopt;
        const int residue = filterResidueIndex(item[0]);
        if (!range || (residue < 0 && item[0] != '*') || range->first < 0 || range->second > 100 ||
            range->first > range->second) {
            error = "LETTER=LOW-HIGH percentages (letters " + std::string(kFilterResidues) + ", * for all), not \"" +
                    std::string(item) + "\"";
            return false;
        }
        for (size_t i = 0; i < kFilterResidues.size(); ++i)
            if (item[0] == '*' || static_cast<int>(i) == residue) {
                options.low[i] = range->first;
                options.high[i] = range->second;
            }
    }
    return true;
}

bool parseMassLimits(std::string_view text, FilterOptions& options, std::string& error) {
    const auto range = parseRange(text);
    if (!range || range->first < 0 || range->second < 0) {
        error = "LOW-HIGH in kDa, not \"" + std::string(text) + "\"";
        return false;
    }
    options.lowKda = range->first;
    options.highKda = range->second;
    return true;
}

ConversionResult filterDatabase(const std::string& input, const std::string& output, const FilterOptions& options,
                                const ProgressFn& progress) {
    ConversionResult result;
    if (options.ignoreComposition && options.ignoreMass) return failed("Cannot ignore both composition and mass!");
    if (sameFile(input, output) || input == output) return failed("Output file name has to be different from input name");
    DatabaseLineReader reader;
    if (!openInput(reader, input, result)) return result;
    Output out(output);
    Pacer pacer(progress, reader);
    std::string_view line;
    std::string header, residues;
    bool inEntry = false;
    auto finish = [&] {
        if (!inEntry) return;
        ++result.read;
        if (filterAccepts(residues, options)) {
            out.append(header);
            out.append("\r\n");
            writeResidues(out, residues);
            ++result.written;
        } else {
            ++result.skipped;
        }
        residues.clear();
    };
    while (reader.nextView(line)) {
        if (!pacer.keepGoing()) return cancelled(result);
        if (line.starts_with(">")) {
            finish();
            inEntry = true;
            header = line;
            continue;
        }
        if (!inEntry) continue;
        for (const char c : line)
            if (isLetter(static_cast<unsigned char>(c))) residues += c;
    }
    if (!reader.error().empty()) return failed(reader.error());
    finish();
    std::string error;
    if (!out.commit(error)) return failed(error);
    result.output = output;
    result.status = ConversionStatus::Done;
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Append

ConversionResult appendDatabase(const std::string& database, const std::string& file, const ProgressFn& progress) {
    ConversionResult result;
    if (!fileExists(database)) return failed("No sequence file loaded!");
    if (const std::string problem = inputFileProblem(file, false); !problem.empty()) return failed(file + ": " + problem);
    if (sameFile(database, file)) return failed("Cannot add " + file + " to itself");
    std::error_code ec;
    const auto oldSize = std::filesystem::file_size(database, ec);
    if (ec) return failed(database + ": " + ec.message());
    const auto addSize = std::filesystem::file_size(file, ec);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return failed(file + ": cannot be opened (" + std::strerror(errno) + ")");
    std::FILE* out = std::fopen(database.c_str(), "r+b");
    if (!out) {
        std::fclose(in);
        return failed(database + ": cannot be written (" + std::strerror(errno) + ")");
    }
    auto undo = [&](std::string why) {
        std::fclose(in);
        std::fclose(out);
        std::filesystem::resize_file(database, oldSize, ec);
        return failed(std::move(why));
    };
    // A database without a final line end would glue its last line to the first one added.
    if (oldSize > 0) {
        char last[2] = {0, 0};
        const size_t tail = oldSize >= 2 ? 2 : 1;
        std::fseek(out, static_cast<long>(oldSize - tail), SEEK_SET);
        if (std::fread(last, 1, tail, out) != tail) return undo(database + ": cannot be read");
        std::fseek(out, 0, SEEK_END);
        if (last[tail - 1] != '\n') {
            const bool dos = textFileKindOfFile(database, true) == kTextFileDos;
            if (std::fputs(dos ? "\r\n" : "\n", out) < 0) return undo(database + ": " + std::strerror(errno));
        }
    } else {
        std::fseek(out, 0, SEEK_END);
    }
    std::vector<char> block(kReadChunk);
    int64_t done = 0;
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0) break;
        if (std::fwrite(block.data(), 1, got, out) != got) return undo(database + ": " + std::strerror(errno));
        done += static_cast<int64_t>(got);
        if (!reportProgress(progress, done, ec ? 0 : static_cast<int64_t>(addSize))) {
            result = undo("cancelled");
            result.status = ConversionStatus::Cancelled;
            return result;
        }
    }
    if (std::ferror(in)) return undo(file + ": read error");
    std::fclose(in);
    if (std::fflush(out) != 0 || std::fclose(out) != 0) {
        std::filesystem::resize_file(database, oldSize, ec);
        return failed(database + ": " + std::strerror(errno));
    }
    result.read = done;
    result.written = done;
    result.output = database;
    result.note = "File added! Make the index of " + fileNameOf(database) + " again.";
    result.status = ConversionStatus::Done;
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Peek

std::string peekDatabase(const std::string& path) {
    const TextFileKind kind = textFileKindOfFile(path, true);
    const int format = kind == kTextFileMissing || kind == kTextFileEmpty ? 0 : databaseTextFormatOfFile(path);
    std::string kindText;
    switch (kind) {
        case kTextFileDos: kindText = "ASCII - DOS"; break;
        case kTextFileBinary: kindText = "Binary"; break;
        case kTextFileLfOnly: kindText = "ASCII - VMS"; break;
        case kTextFileEmpty: kindText = "Zero file size"; break;
        case kTextFileMissing: kindText = "File not present"; break;
        default: kindText = "Undetermined"; break;
    }
    std::string text = "Database: " + path + "\r\nFastA format: " + (format >= 1 && format <= 9 ? "Yes" : "No") +
                       "\r\nFormat: " + kindText + "\r\n\r\n----------------------------\r\n";
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::string head(kPeekBytes, '\0');
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
        text += head;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------------------
// Plain text

namespace {

constexpr size_t kPlainTextMinimum = 6;

ConversionResult convertPlain(DatabaseLineReader& reader, Output& out, const ProgressFn& progress) {
    ConversionResult result;
    Pacer pacer(progress, reader);
    std::string_view line;
    std::string residues;
    auto finish = [&] {
        if (residues.empty()) return;
        ++result.read;
        if (residues.size() >= kPlainTextMinimum) {
            ++result.written;
            char header[64];
            std::snprintf(header, sizeof header, ">%06lld; Seq. %zu res\r\n", static_cast<long long>(result.written),
                          residues.size());
            out.append(header);
            writeResidues(out, residues);
        } else {
            ++result.skipped;
        }
        residues.clear();
    };
    while (reader.nextView(line)) {
        if (!pacer.keepGoing()) return cancelled(result);
        for (const char c : line) {
            if (c == '*') finish();
            else if (isLetter(static_cast<unsigned char>(c))) residues += c;
        }
    }
    if (!reader.error().empty()) return failed(reader.error());
    finish();
    result.status = ConversionStatus::Done;
    return result;
}

}  // namespace

ConversionResult convertPlainText(const std::string& input, const std::string& output, const ProgressFn& progress) {
    ConversionResult result;
    if (sameFile(input, output) || input == output) return failed("Error in filename");
    DatabaseLineReader reader;
    if (!openInput(reader, input, result)) return result;
    Output out(output);
    result = convertPlain(reader, out, progress);
    if (result.status != ConversionStatus::Done) return result;
    std::string error;
    if (!out.commit(error)) return failed(error);
    result.output = output;
    return result;
}

ConversionResult convertPlainTextBytes(std::string input, std::string& text) {
    DatabaseLineReader reader;
    reader.openBuffer(std::move(input));
    Output out(text);
    ConversionResult result = convertPlain(reader, out, {});
    std::string error;
    out.commit(error);
    return result;
}

}  // namespace korva
