#pragma once
// The chains of a sequence: runs of residues between chain separators ("-"), each with its own termini.
namespace korva {

struct SequenceRecord;

// The chain routine, run whenever residues were read or edited: collapses every run of separators to one
// (positions above a removed separator move down), then numbers the chains: each separator opens the next
// chain, at most kMaxChains. Sets the chain bits of every attribute, chainStart and chainCount.
// Returns how many separators came after the sixth (their residues stay in chain 7); with `report` each of
// them shows "Maximum number of chains exceeded".
int AssignChains(SequenceRecord& record, bool report = true);

}  // namespace korva
