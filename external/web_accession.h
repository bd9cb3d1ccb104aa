#pragma once
// Accession numbers on their way to a web service: which texts may be sent at all, which service holds an
// entry, and what a line of an accession list names.
#include <optional>
#include <string>
#include <string_view>

namespace korva {

enum class WebSource {
    UniProt,  // UniProtKB's REST service, flat-file text
    Ncbi,     // NCBI E-utilities efetch, GenPept text
    Ipi,      // the International Protein Index: closed, nothing is asked
};
enum class SourceChoice { Auto, UniProt, Ncbi };

// Accessions are short; anything longer is no accession and is never sent.
constexpr size_t kMaxAccessionLength = 40;
// A list line longer than this is cut to its first word; what is left must have 4..14 characters.
constexpr size_t kListLineWordCut = 12;
constexpr size_t kListAccessionMin = 4;
constexpr size_t kListAccessionMax = 14;

// "uniprot", "ncbi", "ipi".
std::string_view WebSourceName(WebSource source);

// True when `text` is 1..40 characters of letters, digits, "_", "." and "-": the only texts that go into a
// request, so that nothing typed can reach a URL's structure.
bool IsAccessionText(std::string_view text);
// UniProtKB's accession grammar (either case): "P12345", "A0A023GPI8", also with an isoform suffix "-2".
bool LooksLikeUniProtAccession(std::string_view text);
// Auto: UniProt for its grammar, IPI for "IPI" followed by digits, NCBI for everything else. A forced choice
// is taken as it stands.
WebSource ChooseWebSource(std::string_view accession, SourceChoice choice = SourceChoice::Auto);

// The accession a line of an accession list names: the trimmed line, cut to its first word (separators blank,
// tab, ",", ";", ".") when longer than 12 characters; nothing when the result has fewer than 4 or more than 14.
std::optional<std::string> AccessionOfListLine(std::string_view line);

}  // namespace korva
