// The rules of the registration table that exist, and the seven families.
// A rule issue adds its constructor here; a row without an entry is
// skipped when the curated group is built.
#include <array>

#include "torvel-core/linting/closed_compounds.hpp"
#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/informal_contractions.hpp"
#include "torvel-core/linting/initialism_linter.hpp"
#include "torvel-core/linting/noun_for_adjective.hpp"
#include "torvel-core/linting/phrase_corrections.hpp"
#include "torvel-core/linting/proper_nouns.hpp"
#include "torvel-core/linting/spell_check.hpp"
#include "torvel-core/ostic/ostic_rules.hpp"

namespace torvel {
namespace {

// Each hook ignores the dictionary and forwards to its family's own constructor; they exist only
// to fit the FamilyHook signature.
LintGroup ostic_family(const std::shared_ptr<const Dictionary>&) { return ostic_rules_new(); }
LintGroup phrase_family(const std::shared_ptr<const Dictionary>&) { return phrase_corrections_new(); }
LintGroup proper_nouns_family(const std::shared_ptr<const Dictionary>&) { return proper_nouns_new(); }
LintGroup closed_compounds_family(const std::shared_ptr<const Dictionary>&) { return closed_compounds_new(); }
LintGroup initialisms_family(const std::shared_ptr<const Dictionary>&) { return initialisms_new(); }
// The contraction family is always built for the American dialect, which only affects the choice
// between "got a" and "got an".
LintGroup informal_contractions_family(const std::shared_ptr<const Dictionary>&) {
  return informal_contractions_new(dialect::AMERICAN);
}
LintGroup noun_for_adjective_family(const std::shared_ptr<const Dictionary>&) { return noun_for_adjective_new(); }

// Shares the caller's dictionary and fixes the American dialect; the row's argument is not read.
BuiltRule spell_check_new(const RuleBuildArgs& args) {
  return std::make_unique<SpellCheck>(args.dictionary, DialectFlags{dialect::AMERICAN});
}

// Sorted by key.
constexpr std::array<RuleFactoryEntry, 1> factories{{
    {"SpellCheck", spell_check_new},
}};

// Array order is the merge order of the seven families; each name is its constructor's name.
constexpr FamilyHook families[] = {
    {"ostic_rules_new", ostic_family},
    {"phrase_corrections_new", phrase_family},
    {"proper_nouns_new", proper_nouns_family},
    {"closed_compounds_new", closed_compounds_family},
    {"initialisms_new", initialisms_family},
    {"noun_for_adjective_new", noun_for_adjective_family},
    {"informal_contractions_new", informal_contractions_family},
};

}  // namespace

// Both spans view static arrays and stay valid for the whole program.
std::span<const RuleFactoryEntry> curated_rule_factories() { return factories; }

std::span<const FamilyHook> curated_families() { return families; }

}  // namespace torvel
