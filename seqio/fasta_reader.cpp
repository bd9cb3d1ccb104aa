#include "seqio/fasta_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <istream>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_util.h"

namespace korva {

namespace {

constexpr size_t kRawChunk = 1 << 18;
constexpr size_t kTextChunk = 1 << 18;
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;

// The first blank or control byte in [p, stop), or stop: where a run of residues ends. Almost every run is a whole
// line, so this one scan replaces a search for the line end and a check of the line; sixteen bytes at a time where
// the instruction set allows.
const char* residueRunEnd(const char* p, const char* stop) {
#if defined(__SSE2__)
    const __m128i firstResidue = _mm_set1_epi8(33);
    for (; stop - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte is a residue when max(byte, 33) is the byte itself (unsigned).
        const __m128i residue = _mm_cmpeq_epi8(_mm_max_epu8(bytes, firstResidue), bytes);
        const auto other = static_cast<unsigned>(~_mm_movemask_epi8(residue)) & 0xFFFFu;
        if (other != 0) return p + std::countr_zero(other);
    }
#endif
    while (p < stop && static_cast<unsigned char>(*p) > 32) ++p;
    return p;
}

}  // namespace

struct FastaReader::Inflater {
    z_stream stream{};
    bool memberDone = false;
    Inflater() { inflateInit2(&stream, 15 + 16); }   // +16: gzip wrapper only
    ~Inflater() { inflateEnd(&stream); }
};

std::string_view FastaEntry::name() const {
    // Blanks right after ">" are common ("> BAHG_VITSP ..."): the name is the first word, not the empty one.
    // Plain loops: find_first_of searches its set of two for every byte of the header.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const std::string_view text(header);
    const auto start = std::find_if_not(text.begin(), text.end(), blank);
    const auto end = std::find_if(start, text.end(), blank);
    return text.substr(static_cast<size_t>(start - text.begin()), static_cast<size_t>(end - start));
}

FastaReader::FastaReader() = default;

FastaReader::~FastaReader() { close(); }

void FastaReader::close() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    source_ = Source::None;
    fd_ = -1;
    ownsFd_ = false;
    stream_ = nullptr;
    memory_ = {};
    memoryPos_ = 0;
    rawPos_ = rawEnd_ = 0;
    rawEof_ = false;
    detected_ = false;
    inflater_.reset();
    chunk_ = nullptr;
    pos_ = end_ = 0;
    eof_ = true;
    started_ = headerPending_ = false;
    lineStart_ = true;
    failed_ = false;
    error_.clear();
    entries_ = 0;
}

void FastaReader::start(Source source, std::string_view name) {
    source_ = source;
    name_ = std::string(name);
    raw_.resize(kRawChunk);
    eof_ = false;
}

bool FastaReader::open(const std::string& path) {
    close();
    if (path == "-") {
        fd_ = STDIN_FILENO;
        start(Source::Descriptor, "standard input");
        return true;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        fail("cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    ownsFd_ = true;
    start(Source::Descriptor, path);
    return true;
}

void FastaReader::openStream(std::istream& in, std::string_view name) {
    close();
    stream_ = &in;
    start(Source::Stream, name);
}

void FastaReader::openBuffer(std::string_view bytes) {
    close();
    memory_ = bytes;
    start(Source::Memory, "buffer");
}

void FastaReader::fail(std::string message) {
    failed_ = true;
    eof_ = true;
    error_ = std::move(message);
}

long FastaReader::readRaw() {
    char* at = raw_.data() + rawEnd_;
    const size_t room = raw_.size() - rawEnd_;
    long got = 0;
    switch (source_) {
        case Source::Descriptor:
            do got = ::read(fd_, at, room);
            while (got < 0 && errno == EINTR);
            if (got < 0) fail("error reading " + name_ + ": " + std::strerror(errno));
            break;
        case Source::Stream:
            stream_->read(at, static_cast<std::streamsize>(room));
            got = static_cast<long>(stream_->gcount());
            if (got == 0 && stream_->bad()) {
                fail("error reading " + name_);
                got = -1;
            }
            break;
        case Source::Memory:
            got = static_cast<long>(std::min(room, memory_.size() - memoryPos_));
            std::memcpy(at, memory_.data() + memoryPos_, static_cast<size_t>(got));
            memoryPos_ += static_cast<size_t>(got);
            break;
        case Source::None:
            break;
    }
    if (got > 0) rawEnd_ += static_cast<size_t>(got);
    if (got == 0) rawEof_ = true;
    return got;
}

bool FastaReader::fill() {
    pos_ = end_ = 0;
    if (eof_) return false;
    if (!detected_) {
        // A pipe may hand over a single byte first; the magic needs two.
        while (rawEnd_ < 2 && !rawEof_)
            if (readRaw() < 0) return false;
        detected_ = true;
        const auto* bytes = reinterpret_cast<const unsigned char*>(raw_.data());
        if (rawEnd_ >= 2 && bytes[0] == kGzipMagic0 && bytes[1] == kGzipMagic1) {
            inflater_ = std::make_unique<Inflater>();
            text_.resize(kTextChunk);
        }
    }
    if (inflater_) return fillCompressed();
    if (rawPos_ == rawEnd_) {
        rawPos_ = rawEnd_ = 0;
        const long got = readRaw();
        if (got <= 0) {
            if (got == 0) eof_ = true;
            return false;
        }
    }
    chunk_ = raw_.data();
    pos_ = rawPos_;
    end_ = rawEnd_;
    rawPos_ = rawEnd_;
    return true;
}

bool FastaReader::fillCompressed() {
    z_stream& z = inflater_->stream;
    for (;;) {
        if (rawPos_ == rawEnd_ && !rawEof_) {
            rawPos_ = rawEnd_ = 0;
            if (readRaw() < 0) return false;
        }
        if (inflater_->memberDone) {
            // Several gzip members in a row read as one text (as from "cat a.gz b.gz"); zero bytes that pad
            // a tape or a block device are ignored.
            while (rawPos_ < rawEnd_ && raw_[rawPos_] == '\0') ++rawPos_;
            if (rawPos_ == rawEnd_) {
                if (!rawEof_) continue;
                eof_ = true;
                return false;
            }
            if (static_cast<unsigned char>(raw_[rawPos_]) != kGzipMagic0) {
                fail("error reading " + name_ + ": data after the end of the compressed text");
                return false;
            }
            inflateReset(&z);
            inflater_->memberDone = false;
        }
        if (rawPos_ == rawEnd_) {
            fail("error reading " + name_ + ": the compressed data ends too early (a cut-off file?)");
            return false;
        }
        z.next_in = reinterpret_cast<Bytef*>(raw_.data() + rawPos_);
        z.avail_in = static_cast<uInt>(rawEnd_ - rawPos_);
        z.next_out = reinterpret_cast<Bytef*>(text_.data());
        z.avail_out = static_cast<uInt>(text_.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        rawPos_ = rawEnd_ - z.avail_in;
        const size_t produced = text_.size() - z.avail_out;
        if (result == Z_STREAM_END) {
            inflater_->memberDone = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            fail("error reading " + name_ + ": damaged compressed data" + (z.msg ? std::string(" (") + z.msg + ")" : ""));
            return false;
        }
        if (produced > 0) {
            chunk_ = text_.data();
            end_ = produced;
            return true;
        }
    }
}

void FastaReader::readHeader(FastaEntry& entry) {
    for (;;) {
        if (pos_ == end_ && !fill()) return;
        const char* data = chunk_;
        const char* begin = data + pos_;
        const char* stop = data + end_;
        const char* lineEnd = std::find_if(begin, stop, [](char c) { return c == '\n' || c == '\r'; });
        const size_t room = kMaxFastaHeaderLength - entry.header.size();
        entry.header.append(begin, std::min(static_cast<size_t>(lineEnd - begin), room));
        pos_ = static_cast<size_t>(lineEnd - data);
        if (lineEnd != stop) {
            ++pos_;
            lineStart_ = true;
            return;
        }
    }
}

void FastaReader::readResidues(FastaEntry* entry) {
    for (;;) {
        if (pos_ == end_ && !fill()) return;
        const char* data = chunk_;
        const char* p = data + pos_;
        const char* stop = data + end_;
        while (p < stop) {
            const auto c = static_cast<unsigned char>(*p);
            if (c > 32) {
                if (lineStart_ && c == '>') {
                    pos_ = static_cast<size_t>(p + 1 - data);
                    headerPending_ = true;
                    lineStart_ = false;
                    return;
                }
                const char* run = p;
                p = residueRunEnd(p, stop);
                lineStart_ = false;
                if (entry) {
                    const size_t count = static_cast<size_t>(p - run);
                    const size_t kept = entry->residues.size();
                    if (kept < residueLimit_) entry->residues.append(run, std::min(count, residueLimit_ - kept));
                    entry->length += count;
                }
                continue;
            }
            lineStart_ = c == '\n' || c == '\r';
            ++p;
        }
        pos_ = end_;
    }
}

bool FastaReader::next(FastaEntry& entry) {
    if (!started_) {
        if (pos_ == end_) fill();
        if (std::string_view(chunk_ + pos_, end_ - pos_).starts_with(kUtf8ByteOrderMark)) pos_ += kUtf8ByteOrderMark.size();
        readResidues(nullptr);
        started_ = true;
    }
    if (failed_ || !headerPending_) return false;
    headerPending_ = false;
    entry.header.clear();
    entry.residues.clear();
    entry.length = 0;
    entry.number = ++entries_;
    readHeader(entry);
    readResidues(&entry);
    return !failed_;
}

}  // namespace korva
