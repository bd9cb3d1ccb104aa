#pragma once
// The options --mod POSITION:NAME (repeatable) and --mod-file FILE of the commands that weigh modified
// sequences, and the modification table they use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/sequence_record.h"

namespace korva::cli {

class ModificationOptions {
public:
    // Reads the options; a malformed --mod, or one past maxPosition, is a UsageError.
    explicit ModificationOptions(Invocation& call, int64_t maxPosition = kMaxResidues);

    // After call.loadEngine(): the table --mod-file names (InputError when it cannot be read), else the one the
    // settings loaded; it becomes the global table. Every --mod name must be in it (InputError otherwise).
    const ModificationTable& load();

    bool empty() const { return requests_.empty(); }
    // Puts every --mod on the record (slots emptied first); "" when all fit, else why not.
    std::string apply(SequenceRecord& record) const;
    // The same on top of the modifications the record already carries (an entry read from a file): a --mod on
    // a residue the record modifies takes that modification's place.
    std::string addTo(SequenceRecord& record) const;

    struct Request {
        int position = 0;
        std::string name;   // without a ">"/"<" mark
    };
    const std::vector<Request>& requests() const { return requests_; }

    // Says once on stderr when a --mod sits on a cysteine while the mass table weighs cysteine oxidised (S-S):
    // the table's modifications are masses added to a free thiol, so the result is one hydrogen light per such
    // cysteine. The answer is still given; --cys reduced is what the user most likely meant.
    void warnOnOxidisedCysteine(const MassTable& table, std::string_view residues) const;

private:
    Invocation& call_;
    mutable bool cysteineWarned_ = false;
    std::vector<Request> requests_;
    std::optional<std::string> file_;
    std::optional<std::string> fileAsGiven_;
};

}  // namespace korva::cli
