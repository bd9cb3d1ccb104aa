#include "indexer/index_builder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "indexer/database_format.h"
#include "indexer/external_sort.h"
#include "indexer/header_rules.h"
#include "indexer/temporary_files.h"
#include "platform/file_util.h"
#include "platform/text_case.h"

namespace korva {

namespace {

constexpr size_t kReadBlock = size_t{4} << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// A word record: the 16-byte key, then the entry offset big-endian so that memcmp orders by key, then offset.
using WordSorter = ExternalSorter<24, 24>;
// An accession record: upper-cased accession and database code (the order), the offset big-endian, then the
// accession as written (what the file keeps).
constexpr size_t kAccessionOrderBytes = kAccessionWidth + 1 + kDatabaseCodeWidth;
using AccessionSorter = ExternalSorter<kAccessionOrderBytes + 8 + kAccessionWidth, kAccessionOrderBytes + 8>;

void putBigEndian(unsigned char* into, int64_t value) {
    for (int i = 7; i >= 0; --i) {
        into[i] = static_cast<unsigned char>(value & 0xff);
        value >>= 8;
    }
}

int64_t getBigEndian(const unsigned char* from) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | from[i];
    return static_cast<int64_t>(value);
}

// Calls the progress callback at most every kProgressInterval; remembers a cancel.
class ProgressGate {
public:
    explicit ProgressGate(const std::function<bool(const IndexProgress&)>& callback) : callback_(callback) {}
    bool report(const IndexProgress& progress, bool force = false) {
        if (!callback_ || cancelled_) return !cancelled_;
        const auto now = std::chrono::steady_clock::now();
        // A new stage is always reported: a window names the stage, and may want to stop at it.
        if (!force && progress.stage == stage_ && now - last_ < kProgressInterval) return true;
        last_ = now;
        stage_ = progress.stage;
        cancelled_ = !callback_(progress);
        return !cancelled_;
    }
    bool cancelled() const { return cancelled_; }

private:
    const std::function<bool(const IndexProgress&)>& callback_;
    std::chrono::steady_clock::time_point last_{};
    std::optional<IndexStage> stage_;
    bool cancelled_ = false;
};

// Finds the entries of the byte stream: a ">" at the start of a line begins one (a ">" inside a header or a
// sequence line does not), its header runs to the line end, and the rest up to the next entry is sequence.
// Blocks may end anywhere, inside a header included; an entry may be of any length.
class EntryScanner {
public:
    using EntryFn = std::function<bool(int64_t offset, std::string_view header, std::string_view nextLine)>;

    EntryScanner(int typeCode, EntryFn onEntry) : typeCode_(typeCode), onEntry_(std::move(onEntry)) {}

    bool feed(const unsigned char* p, size_t n, int64_t base) {
        size_t i = 0;
        while (i < n) {
            switch (state_) {
                case State::Sequence: {
                    const auto* gt = static_cast<const unsigned char*>(std::memchr(p + i, '>', n - i));
                    const size_t end = gt ? static_cast<size_t>(gt - p) : n;
                    if (inEntry_) tally(p + i, end - i);
                    const unsigned char before = end > i ? p[end - 1] : previous_;
                    if (!gt) {
                        previous_ = before;
                        i = n;
                        break;
                    }
                    if (before == '\n' || before == '\r') {
                        if (!startEntry(base + static_cast<int64_t>(end))) return false;
                        state_ = State::Header;
                    } else if (inEntry_) {
                        ++counts_[0]['>'];
                    }
                    previous_ = '>';
                    i = end + 1;
                    break;
                }
                case State::Header:
                case State::Description: {
                    size_t j = i;
                    while (j < n && p[j] != '\n' && p[j] != '\r') ++j;
                    if (state_ == State::Header) collect(header_, headerStopped_, p + i, j - i);
                    else collect(description_, descriptionStopped_, p + i, j - i);
                    if (j == n) {
                        previous_ = p[n - 1];
                        i = n;
                        break;
                    }
                    i = j;   // the line end itself is left to the sequence state, which counts nothing for it
                    if (state_ == State::Header && descriptionOnNextLine(typeCode_)) {
                        state_ = State::BeforeDescription;
                    } else {
                        if (!endHeader()) return false;
                        state_ = State::Sequence;
                    }
                    break;
                }
                case State::BeforeDescription: {
                    while (i < n && p[i] < 32) previous_ = p[i++];
                    if (i == n) break;
                    if (p[i] == '>' && (previous_ == '\n' || previous_ == '\r')) {
                        // The next entry starts where the description was expected: this one has none.
                        if (!endHeader()) return false;
                        state_ = State::Sequence;
                    } else {
                        state_ = State::Description;
                    }
                    break;
                }
            }
        }
        return true;
    }

    // Ends the last entry at the end of the data.
    bool finish(int64_t end) {
        if (state_ != State::Sequence && !endHeader()) return false;
        state_ = State::Sequence;
        if (inEntry_) noteSize(end);
        return true;
    }

    int64_t records() const { return records_; }
    int64_t largest() const { return largest_; }
    int64_t largestOffset() const { return largestOffset_; }
    const std::string& largestHeader() const { return largestHeader_; }
    std::array<uint64_t, 256> byteCounts() const {
        std::array<uint64_t, 256> total{};
        for (const auto& lane : counts_)
            for (size_t b = 0; b < 256; ++b) total[b] += lane[b];
        return total;
    }

private:
    enum class State { Sequence, Header, BeforeDescription, Description };

    // Header text stops at the first control character but a tab, which reads as a blank; it is cut to 255.
    static void collect(std::string& into, bool& stopped, const unsigned char* p, size_t n) {
        for (size_t k = 0; k < n && !stopped; ++k) {
            const unsigned char c = p[k];
            if ((c < 32 && c != '\t') || into.size() == kHeaderLineLimit) stopped = true;
            else into.push_back(c == '\t' ? ' ' : static_cast<char>(c));
        }
    }

    bool startEntry(int64_t offset) {
        if (inEntry_) noteSize(offset);
        inEntry_ = true;
        entryOffset_ = offset;
        ++records_;
        header_.assign(1, '>');
        description_.clear();
        headerStopped_ = descriptionStopped_ = false;
        return true;
    }

    void noteSize(int64_t end) {
        const int64_t size = end - entryOffset_;
        if (size > largest_) {
            largest_ = size;
            largestOffset_ = entryOffset_;
            largestHeader_ = currentHeader_;
        }
    }

    bool endHeader() {
        currentHeader_ = header_;
        return onEntry_(entryOffset_, header_, description_);
    }

    // Four lanes of counts so that runs of one letter do not wait on one counter.
    void tally(const unsigned char* p, size_t n) {
        size_t k = 0;
        for (; k + 4 <= n; k += 4) {
            ++counts_[0][p[k]];
            ++counts_[1][p[k + 1]];
            ++counts_[2][p[k + 2]];
            ++counts_[3][p[k + 3]];
        }
        for (; k < n; ++k) ++counts_[0][p[k]];
    }

    int typeCode_;
    EntryFn onEntry_;
    State state_ = State::Sequence;
    unsigned char previous_ = '\n';   // the file's start counts as a line start
    bool inEntry_ = false;
    int64_t entryOffset_ = 0;
    int64_t records_ = 0;
    int64_t largest_ = 0;
    int64_t largestOffset_ = 0;
    std::string header_, description_, currentHeader_, largestHeader_;
    bool headerStopped_ = false, descriptionStopped_ = false;
    std::array<std::array<uint64_t, 256>, 4> counts_{};
};

// A file written through a large buffer; remembers the first error.
class OutputFile {
public:
    OutputFile(TemporaryFiles& temporaries, const std::string& tag) {
        file_ = temporaries.create(tag, path_);
        if (!file_) failed_ = true;
        // Whatever mode the temporary was made with, an index is as public as its database.
        else ::fchmod(::fileno(file_), 0644);
        buffer_.reserve(kFlushAt + 64);
    }
    ~OutputFile() {
        if (file_) std::fclose(file_);
    }
    std::string& buffer() { return buffer_; }
    void flushIfFull() {
        if (buffer_.size() >= kFlushAt) flush();
    }
    bool close() {
        flush();
        if (file_) {
            failed_ = std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0 || failed_;
            failed_ = std::fclose(file_) != 0 || failed_;
            file_ = nullptr;
        }
        return !failed_;
    }
    const std::string& path() const { return path_; }
    bool failed() const { return failed_; }

private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    void flush() {
        if (file_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            failed_ = true;
        buffer_.clear();
    }
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string buffer_;
    bool failed_ = false;
};

std::string withErrno(const std::string& what) { return what + ": " + std::strerror(errno ? errno : EIO); }

class IndexRun {
public:
    IndexRun(const std::string& path, const IndexOptions& options)
        : path_(path), base_(databaseBase(path)), options_(options), gate_(options.progress), temporaries_(base_),
          words_(temporaries_, "W", options.memoryBudget / 4 * 3, options.maxMergeFanIn),
          accessions_(temporaries_, "A", options.memoryBudget / 4, options.maxMergeFanIn) {}

    IndexResult run() {
        IndexResult result;
        result.summary.database = path_;
        const IndexStatus status = execute(result.error);
        result.status = status;
        if (status != IndexStatus::Done) temporaries_.removeAll();
        result.summary.database = path_;
        if (status == IndexStatus::Done) result.summary = summary_;
        return result;
    }

private:
    void log(std::string_view line) {
        if (options_.log) options_.log(line);
    }

    IndexStatus stopped(std::string& error, const std::string& why) {
        if (gate_.cancelled()) return IndexStatus::Cancelled;
        error = why;
        return IndexStatus::Failed;
    }

    IndexStatus execute(std::string& error) {
        summary_.database = path_;
        if (const std::string reason = notIndexableReason(path_); !reason.empty()) {
            error = path_ + ": " + reason;
            return IndexStatus::Failed;
        }
        // A database named like one of its own companion files would be overwritten by it.
        for (IndexFileKind kind : {IndexFileKind::Index, IndexFileKind::Target, IndexFileKind::Accession})
            for (IndexLayout layout : {IndexLayout::Classic, IndexLayout::Wide})
                if (equalsNoCase(path_, indexFilePath(base_, kind, layout)) ||
                    equalsNoCase(path_, informationFilePath(base_))) {
                    error = path_ + ": the database has the name of one of its index files; rename it first";
                    return IndexStatus::Failed;
                }
        const int format = databaseTextFormatOfFile(path_);
        summary_.typeCode = databaseTypeCode(format, options_.databaseType);
        log("DB type = " + std::to_string(summary_.typeCode));
        if (IndexStatus status = readDatabase(error); status != IndexStatus::Done) return status;
        if (!gate_.report({IndexStage::Sorting, 0, 0, summary_.records})) return IndexStatus::Cancelled;
        summary_.layout = layoutNeeded();
        if (IndexStatus status = writeFiles(error); status != IndexStatus::Done) return status;
        return IndexStatus::Done;
    }

    bool addEntry(int64_t offset, std::string_view header, std::string_view nextLine) {
        const HeaderFields fields = applyHeaderRule(summary_.typeCode, header, nextLine);
        if (fields.description.empty()) {
            ++summary_.withoutDescription;
            return true;
        }
        const std::vector<std::string> words = indexWords(fields.description);
        summary_.wordsWritten += static_cast<int64_t>(words.size());
        WordSorter::Record word;
        for (const std::string& text : words) {
            const std::array<char, 16> key = wordKey(text);
            std::memcpy(word.bytes.data(), key.data(), key.size());
            putBigEndian(word.bytes.data() + 16, offset);
            if (!words_.add(word)) return false;
        }
        AccessionSorter::Record accession;
        unsigned char* p = accession.bytes.data();
        const std::array<char, 10> field = accessionField(fields.accession);
        for (size_t i = 0; i < kAccessionWidth; ++i) p[i] = static_cast<unsigned char>(asciiUpper(field[i]));
        p[kAccessionWidth] = ' ';
        for (size_t i = 0; i < kDatabaseCodeWidth; ++i)
            p[kAccessionWidth + 1 + i] = static_cast<unsigned char>(
                i < fields.databaseCode.size() ? asciiUpper(fields.databaseCode[i]) : ' ');
        putBigEndian(p + kAccessionOrderBytes, offset);
        std::memcpy(p + kAccessionOrderBytes + 8, field.data(), field.size());
        return accessions_.add(accession);
    }

    IndexStatus readDatabase(std::string& error) {
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        if (!file) return stopped(error, withErrno("cannot open " + path_));
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
        std::error_code sizeError;
        summary_.fileSize = static_cast<int64_t>(std::filesystem::file_size(path_, sizeError));
        const auto checkpoint = [this] {
            return gate_.report({IndexStage::Sorting, 0, 0, scannerRecords_}) &&
                   options_.fault != IndexFault::Sorting;
        };
        words_.setCheckpoint(checkpoint);
        accessions_.setCheckpoint(checkpoint);

        EntryScanner scanner(summary_.typeCode, [this](int64_t offset, std::string_view header, std::string_view next) {
            return addEntry(offset, header, next);
        });
        std::vector<unsigned char> block(kReadBlock);
        int64_t done = 0;
        for (;;) {
            const size_t got = std::fread(block.data(), 1, block.size(), file);
            if (got > 0 && !scanner.feed(block.data(), got, done)) return sortFailure(error);
            done += static_cast<int64_t>(got);
            scannerRecords_ = scanner.records();
            if (!gate_.report({IndexStage::Reading, done, summary_.fileSize, scanner.records()}))
                return IndexStatus::Cancelled;
            if (got < block.size()) break;
        }
        if (std::ferror(file)) return stopped(error, withErrno("cannot read " + path_));
        if (!scanner.finish(done)) return sortFailure(error);
        if (options_.fault == IndexFault::Reading) return stopped(error, "reading failed (test)");

        summary_.records = scanner.records();
        summary_.largestRecord = scanner.largest();
        summary_.largestRecordOffset = scanner.largestOffset();
        summary_.largestRecordHeader = scanner.largestHeader();
        const std::array<uint64_t, 256> counts = scanner.byteCounts();
        for (size_t b = 33; b < 256; ++b) summary_.residues += static_cast<int64_t>(counts[b]);
        for (size_t i = 0; i < kTalliedResidues.size(); ++i)
            summary_.letters[i] = static_cast<int64_t>(counts[static_cast<unsigned char>(kTalliedResidues[i])]);
        bytesScanned_ = done;

        log("Number of records: " + std::to_string(summary_.records));
        log("File size: " + std::to_string(done));
        log("Largest record: " + std::to_string(summary_.largestRecord));
        if (summary_.records > 0) log(summary_.largestRecordHeader.substr(0, 80));
        log("Number of words: " + std::to_string(summary_.wordsWritten));
        if (summary_.withoutDescription > 0)
            log("Entries without description: " + std::to_string(summary_.withoutDescription));
        log("--");
        log("Residues: " + std::to_string(summary_.residues));
        for (size_t i = 0; i < kTalliedResidues.size(); ++i)
            log(std::string(1, kTalliedResidues[i]) + " = " + std::to_string(summary_.letters[i]));
        return IndexStatus::Done;
    }

    IndexStatus sortFailure(std::string& error) {
        const std::string& why = !words_.error().empty() ? words_.error() : accessions_.error();
        return stopped(error, why.empty() ? "sorting failed" : why);
    }

    // The classic files hold 32-bit signed numbers: every offset, and counts and starts up to the number of
    // index entries (never more than the words written).
    IndexLayout layoutNeeded() const {
        const int64_t largestValue = std::max({bytesScanned_, summary_.wordsWritten, summary_.records});
        return largestValue > options_.classicLimit ? IndexLayout::Wide : IndexLayout::Classic;
    }

    IndexStatus writeFiles(std::string& error) {
        const IndexLayout layout = summary_.layout;
        OutputFile index(temporaries_, "NDX"), target(temporaries_, "TRG"), accession(temporaries_, "ACC");
        if (index.failed() || target.failed() || accession.failed())
            return stopped(error, withErrno("cannot make a temporary file beside " + path_));
        if (layout == IndexLayout::Wide) {
            index.buffer() += wideFileHeader(IndexFileKind::Index);
            target.buffer() += wideFileHeader(IndexFileKind::Target);
            accession.buffer() += wideFileHeader(IndexFileKind::Accession);
        }

        log("Creating accession number file");
        int64_t written = 0;
        const int64_t toWrite = static_cast<int64_t>(words_.size() + accessions_.size());
        const auto writing = [&] { return gate_.report({IndexStage::Writing, written, toWrite, summary_.records}); };
        if (!writing()) return IndexStatus::Cancelled;
        bool ok = accessions_.finish([&](const AccessionSorter::Record& record) {
            AccessionRecord out;
            std::memcpy(out.accession.data(), record.bytes.data() + kAccessionOrderBytes + 8, kAccessionWidth);
            out.offset = getBigEndian(record.bytes.data() + kAccessionOrderBytes);
            appendAccessionRecord(accession.buffer(), out, layout);
            accession.flushIfFull();
            ++summary_.accessionRecords;
            return (++written & 0xffff) != 0 || writing();
        });
        if (!ok) return sortFailure(error);

        log("Creating target and index files");
        TargetEntry current;
        bool haveKey = false;
        std::array<unsigned char, 24> previous{};
        ok = words_.finish([&](const WordSorter::Record& record) {
            ++written;
            // Words of one entry that agree in 16 characters give the same record: the entry is listed once.
            if (haveKey && std::memcmp(previous.data(), record.bytes.data(), 24) == 0) return true;
            previous = record.bytes;
            if (!haveKey || std::memcmp(current.word.data(), record.bytes.data(), 16) != 0) {
                if (haveKey) appendTargetEntry(target.buffer(), current, layout);
                std::memcpy(current.word.data(), record.bytes.data(), 16);
                current.start = summary_.indexEntries - 1;
                current.count = 0;
                haveKey = true;
                ++summary_.targetEntries;
                target.flushIfFull();
            }
            ++current.count;
            ++summary_.indexEntries;
            appendIndexOffset(index.buffer(), getBigEndian(record.bytes.data() + 16), layout);
            index.flushIfFull();
            return (written & 0xffff) != 0 || writing();
        });
        if (!ok) return sortFailure(error);
        if (haveKey) appendTargetEntry(target.buffer(), current, layout);

        DatabaseInformation info;
        info.database = path_;
        info.size = summary_.fileSize;
        info.records = summary_.records;
        info.targetFile = indexFilePath(base_, IndexFileKind::Target, layout);
        info.bytesScanned = bytesScanned_;
        info.largestRecord = summary_.largestRecord;
        info.words = summary_.wordsWritten;
        info.residues = summary_.residues;
        info.letters = summary_.letters;
        info.layout = layout;
        OutputFile information(temporaries_, "FAC");
        information.buffer() = formatDatabaseInformation(info);

        if (options_.fault == IndexFault::Writing) return stopped(error, "writing failed (test)");
        if (!index.close() || !target.close() || !accession.close() || !information.close())
            return stopped(error, withErrno("cannot write the index files beside " + path_));
        if (options_.fault == IndexFault::Renaming) return stopped(error, "renaming failed (test)");

        // The information file goes last: it names the layout, and it appears only over a complete index.
        const std::pair<const OutputFile*, std::string> moves[] = {
            {&index, indexFilePath(base_, IndexFileKind::Index, layout)},
            {&target, indexFilePath(base_, IndexFileKind::Target, layout)},
            {&accession, indexFilePath(base_, IndexFileKind::Accession, layout)},
            {&information, informationFilePath(base_)},
        };
        for (const auto& [file, finalPath] : moves) {
            if (std::rename(file->path().c_str(), finalPath.c_str()) != 0)
                return stopped(error, withErrno("cannot rename " + file->path() + " to " + finalPath));
            temporaries_.keep(file->path());
        }
        // An index of the other layout from an earlier run describes another state of the database.
        const IndexLayout other = layout == IndexLayout::Classic ? IndexLayout::Wide : IndexLayout::Classic;
        for (IndexFileKind kind : {IndexFileKind::Index, IndexFileKind::Target, IndexFileKind::Accession})
            std::remove(indexFilePath(base_, kind, other).c_str());

        log("Target file written:");
        log(indexFilePath(base_, IndexFileKind::Target, layout));
        log("Index file written:");
        log(indexFilePath(base_, IndexFileKind::Index, layout));
        log("Word entries: " + std::to_string(summary_.targetEntries));
        log("Accession file written:");
        log(indexFilePath(base_, IndexFileKind::Accession, layout));
        if (layout == IndexLayout::Wide) log("Wide index layout: offsets past 2 GiB");
        gate_.report({IndexStage::Writing, toWrite, toWrite, summary_.records}, true);
        return IndexStatus::Done;
    }

    std::string path_;
    std::string base_;
    const IndexOptions& options_;
    ProgressGate gate_;
    TemporaryFiles temporaries_;
    WordSorter words_;
    AccessionSorter accessions_;
    IndexSummary summary_;
    int64_t bytesScanned_ = 0;
    int64_t scannerRecords_ = 0;
};

}  // namespace

IndexResult buildWordIndex(const std::string& databasePath, const IndexOptions& options) {
    auto run = std::make_unique<IndexRun>(databasePath, options);
    return run->run();
}

}  // namespace korva
