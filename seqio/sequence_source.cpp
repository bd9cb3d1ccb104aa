#include "seqio/sequence_source.h"

#include <sys/stat.h>

#include <fstream>

#include <zlib.h>

#include <algorithm>
#include <istream>
#include <sstream>
#include <streambuf>

#include "platform/text_case.h"
#include "platform/text_util.h"
#include "seqio/ascii_buffer.h"
#include "seqio/fasta_header.h"
#include "seqio/fasta_reader.h"
#include "seqio/feature_import.h"
#include "seqio/feature_table.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "seqio/residue_text.h"
#include "seqio/text_entry.h"

namespace korva {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;         // what format detection looks at
constexpr size_t kChunkBytes = 256 * 1024;
constexpr size_t kMaxFlatLineLength = 1 << 20;   // the rest of a longer line is dropped
constexpr size_t kHeadLinesLookedAt = 20;        // release files open with a header of about ten lines

// Reads a file through zlib, which passes plain files through unchanged, so ".gz" flat files read like others.
class GzStreamBuf : public std::streambuf {
public:
    explicit GzStreamBuf(gzFile file) : file_(file), buffer_(kChunkBytes) {}
    ~GzStreamBuf() override { gzclose(file_); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const int n = gzread(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        if (n <= 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    gzFile file_;
    std::vector<char> buffer_;
};

// The bytes already taken from a stream for format detection, then the rest of the stream.
class PrefixedStreamBuf : public std::streambuf {
public:
    PrefixedStreamBuf(std::string prefix, std::streambuf* rest) : prefix_(std::move(prefix)), rest_(rest), buffer_(kChunkBytes) {
        setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!rest_) return traits_type::eof();
        const std::streamsize n = rest_->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        if (n <= 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string prefix_;
    std::streambuf* rest_;
    std::vector<char> buffer_;
};

// A line ended by CR LF, LF or a lone CR; false at the end of the input.
bool readLine(std::streambuf& in, std::string& line) {
    line.clear();
    using traits = std::streambuf::traits_type;
    int c = in.sbumpc();
    if (c == traits::eof()) return false;
    for (; c != traits::eof(); c = in.sbumpc()) {
        if (c == '\n') break;
        if (c == '\r') {
            if (in.sgetc() == '\n') in.sbumpc();
            break;
        }
        if (line.size() < kMaxFlatLineLength) line += static_cast<char>(c);
    }
    return true;
}

// The letters of sequence text (lower case raised), "-" chain breaks and korva's own codes above 127.
void appendResidues(std::string_view text, const MassTable& table, size_t limit, std::string& residues,
                    uint64_t& count) {
    residues.reserve(std::min(limit, residues.size() + text.size()));
    size_t i = 0;
    while (i < text.size()) {
        // Upper-case letters are nearly every byte of a database: take each run of them whole.
        const size_t run = i + upperCaseRunLength(text.substr(i));
        if (run > i) {
            count += run - i;
            if (residues.size() < limit) residues.append(text.substr(i, std::min(run - i, limit - residues.size())));
            i = run;
            continue;
        }
        const char c = text[i++];
        char residue = ResidueLetter(c, &table);
        if (!residue && c == kChainSeparator) residue = c;
        if (!residue) continue;
        ++count;
        if (residues.size() < limit) residues += residue;
    }
}

// The length an SQ line states ("SQ   SEQUENCE   467 AA;  53,052 MW; ..."): the first number on it, 0 when none.
uint64_t sequenceLineLength(std::string_view line) {
    const size_t digit = line.find_first_of("0123456789");
    if (digit == std::string_view::npos) return 0;
    uint64_t value = 0;
    for (size_t i = digit; i < line.size() && line[i] >= '0' && line[i] <= '9' && value < (uint64_t{1} << 50); ++i)
        value = value * 10 + static_cast<uint64_t>(line[i] - '0');
    return value;
}

std::string_view flatFileStartTag(SequenceFileFormat format) {
    return format == SequenceFileFormat::SwissProt ? std::string_view("ID   ") : std::string_view("LOCUS ");
}

}  // namespace

struct SequenceSource::Input {
    std::unique_ptr<std::streambuf> buffer;
    std::unique_ptr<std::istream> stream;    // the FastA reader's view of `buffer`
    std::streambuf* text = nullptr;          // where the flat-file lines or the library come from
    FastaReader fasta;
    FastaEntry fastaEntry;                   // kept from entry to entry so that its buffers are reused
    std::vector<std::string> libraryLines;
    std::vector<size_t> libraryStarts;
    size_t nextLibraryRecord = 0;
    std::string pending;                     // a start line read while looking for the end of the entry before
    bool hasPending = false;
    std::string line;
};

std::string_view SequenceFileFormatName(SequenceFileFormat format) {
    switch (format) {
        case SequenceFileFormat::Library: return "library";
        case SequenceFileFormat::Fasta: return "FastA";
        case SequenceFileFormat::SwissProt: return "Swiss-Prot/EMBL";
        case SequenceFileFormat::GenBank: return "GenBank";
        case SequenceFileFormat::Unknown: break;
    }
    return "unknown";
}

SequenceFileFormat DetectSequenceFormat(std::string_view head) {
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f && static_cast<unsigned char>(head[1]) == 0x8b)
        return SequenceFileFormat::Fasta;   // compressed standard input: only the FastA reader inflates streams
    head = withoutByteOrderMark(head);
    size_t pos = 0;
    while (pos < head.size() && static_cast<unsigned char>(head[pos]) <= 32) ++pos;
    const std::string_view text = head.substr(pos);
    const size_t dollar = head.find('$');
    const size_t lineEnd = text.find_first_of("\r\n");
    // A record may be named ">sp|..." or "ID ..." (imported entries keep such names); its name line still ends
    // with the "$" that no FastA header or flat-file tag line ends with.
    const std::string_view firstLine = text.substr(0, lineEnd);
    if (!firstLine.empty() && firstLine.back() == '$' && pos + firstLine.size() <= kLibraryNameWindow)
        return SequenceFileFormat::Library;
    if (text.starts_with(">")) return SequenceFileFormat::Fasta;
    if (text.starts_with("ID   ")) return SequenceFileFormat::SwissProt;
    if (text.starts_with("LOCUS ")) return SequenceFileFormat::GenBank;
    if (dollar != std::string_view::npos && dollar < kLibraryNameWindow &&
        (lineEnd == std::string_view::npos || dollar < pos + lineEnd))
        return SequenceFileFormat::Library;
    size_t start = 0;
    for (size_t n = 0; n < kHeadLinesLookedAt && start < head.size(); ++n) {
        size_t end = head.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(start, end - start);
        if (line.starts_with(">")) return SequenceFileFormat::Fasta;
        if (line.starts_with("ID   ")) return SequenceFileFormat::SwissProt;
        if (line.starts_with("LOCUS ")) return SequenceFileFormat::GenBank;
        start = end + 1;
    }
    return SequenceFileFormat::Unknown;
}

SequenceSource::SequenceSource() = default;
SequenceSource::~SequenceSource() = default;

void SequenceSource::fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
}

const MassTable& SequenceSource::table() const { return table_ ? *table_ : globalMassTable(); }

bool SequenceSource::open(const std::string& path) {
    // A FIFO or a device gives its bytes once: it is read as a stream, from the same bytes that tell its format,
    // never opened a second time.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*stream) {
            fail("cannot open " + path);
            return false;
        }
        ownedStream_ = std::move(stream);
        return openStream(*ownedStream_, path);
    }
    input_ = std::make_unique<Input>();
    format_ = SequenceFileFormat::Unknown;
    failed_ = false;
    error_.clear();
    count_ = 0;
    name_ = path;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        fail("cannot open " + path);
        return false;
    }
    std::string head(kHeadBytes, '\0');
    const int n = gzread(file, head.data(), static_cast<unsigned>(head.size()));
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    format_ = DetectSequenceFormat(head);
    if (format_ == SequenceFileFormat::Fasta) {
        gzclose(file);
        if (!input_->fasta.open(path)) {
            fail(input_->fasta.error());
            return false;
        }
        return true;
    }
    gzrewind(file);
    input_->buffer = std::make_unique<GzStreamBuf>(file);
    input_->text = input_->buffer.get();
    return start(path);
}

bool SequenceSource::openStream(std::istream& in, std::string_view name) {
    input_ = std::make_unique<Input>();
    failed_ = false;
    error_.clear();
    count_ = 0;
    name_ = std::string(name);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    format_ = DetectSequenceFormat(head);
    input_->buffer = std::make_unique<PrefixedStreamBuf>(std::move(head), in.rdbuf());
    input_->text = input_->buffer.get();
    if (format_ == SequenceFileFormat::Fasta) {
        input_->stream = std::make_unique<std::istream>(input_->buffer.get());
        input_->fasta.openStream(*input_->stream, name);
        return true;
    }
    return start(name);
}

bool SequenceSource::openBuffer(std::string_view bytes, std::string_view name) {
    ownedText_ = std::make_unique<std::istringstream>(std::string(bytes));
    return openStream(*ownedText_, name);
}

bool SequenceSource::start(std::string_view name) {
    if (format_ == SequenceFileFormat::Unknown) {
        fail(std::string(name) + ": no library, FastA, Swiss-Prot/EMBL or GenBank text");
        return false;
    }
    if (format_ == SequenceFileFormat::Library) {
        // A library is read whole, as the library reader does, within the size it allows.
        std::string content;
        std::vector<char> chunk(kChunkBytes);
        for (std::streamsize n; (n = input_->text->sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()))) > 0;) {
            content.append(chunk.data(), static_cast<size_t>(n));
            if (static_cast<int64_t>(content.size()) > kMaxLibraryFileSize) {
                fail(std::string(name) + ": a library larger than " + std::to_string(kMaxLibraryFileSize) + " bytes");
                return false;
            }
        }
        input_->libraryLines = SplitLines(content);
        input_->libraryStarts = FindRecordStarts(input_->libraryLines);
    }
    return true;
}

bool SequenceSource::next(SequenceEntry& entry) {
    if (!input_ || failed_) return false;
    bool found = false;
    switch (format_) {
        case SequenceFileFormat::Fasta: found = nextFasta(entry); break;
        case SequenceFileFormat::SwissProt:
        case SequenceFileFormat::GenBank: found = nextFlatFile(entry); break;
        case SequenceFileFormat::Library: found = nextLibrary(entry); break;
        case SequenceFileFormat::Unknown: break;
    }
    if (!found) return false;
    entry.number = ++count_;
    entry.format = format_;
    return true;
}

void SequenceSource::finishRecord(SequenceEntry& entry) {
    SequenceRecord& record = *entry.record;
    SetResidues(record, std::string_view(entry.residues).substr(0, kMaxResidues));
    AssignChains(record, false);
}

bool SequenceSource::nextFasta(SequenceEntry& entry) {
    // Room for the letters among the other bytes a FastA line may hold; the count goes on past it.
    const size_t rawLimit = residueLimit_ > SIZE_MAX / 2 ? SIZE_MAX : residueLimit_ * 2;
    input_->fasta.setResidueLimit(std::max(rawLimit, static_cast<size_t>(kMaxResidues) * 2));
    FastaEntry& fasta = input_->fastaEntry;
    if (!input_->fasta.next(fasta)) {
        if (input_->fasta.failed()) fail(input_->fasta.error());
        return false;
    }
    const MassTable& masses = table();
    entry.name.assign(fasta.name());
    entry.residues.clear();
    entry.length = 0;
    const size_t keep = std::max(residueLimit_, static_cast<size_t>(kMaxResidues));
    const uint64_t unread = fasta.length - fasta.residues.size();   // counted by the reader beyond what it kept
    if (fasta.residues.size() <= keep && upperCaseRunLength(fasta.residues) == fasta.residues.size()) {
        // The usual entry is upper-case letters alone: its buffer changes hands instead of being copied.
        entry.residues.swap(fasta.residues);
        entry.length = entry.residues.size();
    } else {
        appendResidues(fasta.residues, masses, keep, entry.residues, entry.length);
    }
    entry.length += unread;
    entry.annotations.clear();
    if (fastaRecords_) {
        SequenceRecord& record = *entry.record;
        // A record is 40 KB: emptied whole only when the last entry left more in it than residues.
        if (record.contentFlags != 0 || record.nTerminus.name != masses.terminals.nTerminal[0].name ||
            record.cTerminus.name != masses.terminals.cTerminal[0].name)
            InitRecord(record, masses.terminals);
        record.name = fasta.header.substr(0, kSequenceNameLength);
        record.id = RecordIdFromAccession(ParseFastaHeader(fasta.header).accession);
        finishRecord(entry);
    }
    entry.cut = entry.length > entry.residues.size() && entry.residues.size() < residueLimit_;
    if (entry.residues.size() > residueLimit_) entry.residues.resize(residueLimit_);
    return true;
}

bool SequenceSource::nextFlatFile(SequenceEntry& entry) {
    Input& in = *input_;
    const std::string_view startTag = flatFileStartTag(format_);
    const bool swissProt = format_ == SequenceFileFormat::SwissProt;
    // Lines before the entry (a release header, blank lines) are passed over.
    if (in.hasPending) {
        in.line = std::move(in.pending);
        in.hasPending = false;
    } else {
        do {
            if (!readLine(*in.text, in.line)) return false;
            if (in.line.starts_with(kUtf8ByteOrderMark)) in.line.erase(0, kUtf8ByteOrderMark.size());
        } while (!in.line.starts_with(startTag));
    }
    const MassTable& masses = table();
    const size_t keep = std::max(residueLimit_, static_cast<size_t>(kMaxResidues));
    std::vector<std::string> header{in.line};
    entry.residues.clear();
    entry.length = 0;
    entry.annotations.clear();
    std::vector<std::string>& lines = entry.annotations.lines;
    bool inSequence = false;
    bool ended = false;
    uint64_t statedLength = 0;   // of the Swiss-Prot SQ line, 0 when there is none
    while (readLine(*in.text, in.line)) {
        if (in.line.starts_with(startTag)) {   // an entry that never got its "//"
            in.pending = std::move(in.line);
            in.hasPending = true;
            break;
        }
        const bool end = in.line.starts_with("//");
        if (inSequence && !end) {
            appendResidues(in.line, masses, keep, entry.residues, entry.length);
            // The sequence lines belong to the annotation too, within what an annotation holds.
            if (lines.size() < static_cast<size_t>(kMaxTextLines)) lines.push_back(in.line);
            continue;
        }
        if (end) {
            lines.push_back(in.line);
            ended = true;
            break;
        }
        header.push_back(in.line);
        inSequence = swissProt ? in.line.starts_with("SQ   ") : trimText(in.line).starts_with("ORIGIN");
        if (swissProt && inSequence) statedLength = sequenceLineLength(in.line);
    }
    entry.warnings.clear();
    if (!ended) entry.warnings.push_back("the entry ends without its \"//\" line; its sequence may be cut");
    if (statedLength != 0 && statedLength != entry.length)
        entry.warnings.push_back("the SQ line states " + std::to_string(statedLength) + " residues, " +
                                 std::to_string(entry.length) + " were read");
    // Keep the annotation in file order: the header lines come first.
    lines.insert(lines.begin(), header.begin(), header.end());
    if (lines.size() > static_cast<size_t>(kMaxTextLines)) lines.resize(static_cast<size_t>(kMaxTextLines));

    std::vector<std::string_view> views(header.begin(), header.end());
    const TextEntry text = swissProt ? ParseSwissProtLines(views, 0, &masses, 0) : ParseGenBankLines(views, 0, &masses, 0);
    entry.name = !text.entryName.empty() ? text.entryName : text.accession;
    SequenceRecord& record = *entry.record;
    InitRecord(record, masses.terminals);
    record.name = text.name.substr(0, kSequenceNameLength);
    record.id = RecordIdFromAccession(text.accession);
    finishRecord(entry);
    ClassifyAnnotation(entry.annotations);
    // Feature positions of a nucleotide entry count bases, not residues.
    if (importFeatures_ && !text.nucleotide) ImportModificationsAndBonds(record, entry.annotations, masses.elements);
    entry.cut = entry.length > entry.residues.size() && entry.residues.size() < residueLimit_;
    if (entry.residues.size() > residueLimit_) entry.residues.resize(residueLimit_);
    return true;
}

bool SequenceSource::nextLibrary(SequenceEntry& entry) {
    Input& in = *input_;
    if (in.nextLibraryRecord >= in.libraryStarts.size()) return false;
    const size_t start = in.libraryStarts[in.nextLibraryRecord++];
    SequenceRecord& record = *entry.record;
    const RecordReadResult result = ReadRecord(in.libraryLines, start, table(), record, entry.annotations);
    AssignChains(record, false);
    entry.name = record.name;
    entry.residues.assign(record.sequence().substr(0, residueLimit_));
    entry.length = static_cast<uint64_t>(record.length);
    entry.cut = result.residuesCut || entry.length > entry.residues.size();
    entry.warnings.clear();
    if (!result.droppedResidues.empty()) entry.warnings.push_back(DroppedResiduesText(result.droppedResidues));
    return true;
}

}  // namespace korva
