#pragma once
// Streams the entries of a FastA file one at a time: a header line beginning ">" and the residue lines up to
// the next header. Lines may end in CR LF, LF or CR. gzip-compressed input is recognised by its first bytes,
// whatever the file is called, and read directly. Memory stays that of one entry, and with a residue limit
// not even that: a huge entry is counted to its end but only its first residues are kept.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Headers are cut here: no sequence name needs more, and a file that is one endless line must not fill memory.
constexpr size_t kMaxFastaHeaderLength = 65536;

struct FastaEntry {
    std::string header;     // the text after ">" up to the end of its line (CP1252 bytes, at most 64 KiB)
    std::string residues;   // every byte above 32 of the residue lines, at most the reader's residue limit
    uint64_t length = 0;    // residues of the entry, those beyond the limit included
    uint64_t number = 0;    // 1-based number of the entry in the file

    bool truncated() const { return length > residues.size(); }
    // The first word of the header (blanks and tabs separate words): the usual name of an entry.
    std::string_view name() const;
};

class FastaReader {
public:
    FastaReader();
    ~FastaReader();
    FastaReader(const FastaReader&) = delete;
    FastaReader& operator=(const FastaReader&) = delete;

    // Opens a file, or standard input for "-". False (see error()) when it cannot be opened.
    bool open(const std::string& path);
    // Reads from a stream the caller keeps alive until the reading ends.
    void openStream(std::istream& in, std::string_view name = "standard input");
    // Reads bytes held in memory; the caller keeps them alive until the reading ends.
    void openBuffer(std::string_view bytes);
    void close();

    // Keeps at most `limit` residues of each entry; the entry's length still counts them all.
    void setResidueLimit(size_t limit) { residueLimit_ = limit; }

    // The next entry; false at the end of the input or on a read error (then failed() is true and the entry
    // that was being read is not returned, so no caller works on half an entry by mistake).
    // Text before the first header is skipped.
    bool next(FastaEntry& entry);

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    struct Inflater;
    enum class Source { None, Descriptor, Stream, Memory };

    void start(Source source, std::string_view name);
    // Appends raw input at raw_[rawEnd_]; the count read, 0 at the end, -1 on an error (already reported).
    long readRaw();
    bool fill();
    bool fillCompressed();
    // Reads residue lines up to the next header (whose ">" it consumes) or the end; entry null = discard.
    void readResidues(FastaEntry* entry);
    void readHeader(FastaEntry& entry);
    void fail(std::string message);

    Source source_ = Source::None;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::istream* stream_ = nullptr;
    std::string_view memory_;
    size_t memoryPos_ = 0;
    std::string name_;

    std::vector<char> raw_;        // input as read
    size_t rawPos_ = 0;
    size_t rawEnd_ = 0;
    bool rawEof_ = false;
    bool detected_ = false;        // the first bytes were looked at for the gzip magic
    std::unique_ptr<Inflater> inflater_;   // set while reading gzip input
    std::vector<char> text_;       // inflated text

    const char* chunk_ = nullptr;  // the text being scanned: [pos_, end_) of chunk_
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = true;
    bool started_ = false;        // the first header was found
    bool headerPending_ = false;  // the ">" of the next entry has been read
    bool lineStart_ = true;
    bool failed_ = false;
    std::string error_;
    uint64_t entries_ = 0;
    size_t residueLimit_ = std::numeric_limits<size_t>::max();
};

}  // namespace korva
