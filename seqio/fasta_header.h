#pragma once
// Accession and protein name in the FastA header lines that sequence services write today:
//   UniProt   "sp|P02768|ALBU_HUMAN Albumin OS=Homo sapiens OX=9606 GN=ALB PE=1 SV=2"
//   NCBI      "NP_000468.1 albumin preproprotein [Homo sapiens]"
//   older     "gi|4502027|ref|NP_000468.1| albumin preproprotein [Homo sapiens]", "P1;CCHU"
#include <string>
#include <string_view>

namespace korva {

struct FastaHeaderParts {
    std::string accession;     // "P02768", "NP_000468.1"; empty when the header names none
    std::string entryName;     // UniProt's entry name ("ALBU_HUMAN"), else empty
    std::string description;   // the protein name: for UniProt without the " OS=..." tail
};

// The parts of a header line, with or without its leading ">".
FastaHeaderParts ParseFastaHeader(std::string_view header);

// The text a list of entries shows for a header: the text after its last "|", else after the ">"; the whole
// header when nothing follows the last "|".
std::string FastaListText(std::string_view header);

// An accession as a record's id holds it (10 characters): a version suffix (".1") goes first when it would not
// fit, then the rest is cut.
std::string RecordIdFromAccession(std::string_view accession);

}  // namespace korva
