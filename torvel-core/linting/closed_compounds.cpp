/*
 * Holds the closed compound table and turns it into a rule group. Each entry's split variants are
 * compiled from rule-language text into expressions and handed to a phrase linter that offers the
 * closed word. The group registers one such linter per entry under the entry's capitalised name,
 * then switches every rule on. The table is constexpr at namespace scope, so spans returned over
 * it stay valid for the whole run.
 */
#include "torvel-core/linting/closed_compounds.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/ostic/compiler.hpp"
#include "torvel-core/ostic/error.hpp"

namespace torvel {
namespace {

// Registration order; Meanwhile stands after Middleware on purpose, since
// settings files list the members in this order.
constexpr ClosedCompoundEntry table[] = {
    {"anybody", {"any body"}},
    {"anyhow", {"any how"}},
    {"anywhere", {"any where"}},
    {"backplane", {"back plane"}},
    {"bypass", {"by pass"}},
    {"chalkboard", {"chalk board"}},
    {"codebase", {"code base"}},
    {"codebases", {"code bases"}},
    {"deadlift", {"dead lift"}},
    {"desktop", {"desk top"}},
    {"devops", {"dev ops"}},
    {"everybody", {"every body"}},
    {"everyone", {"every one"}},
    {"everywhere", {"every where"}},
    {"fanfare", {"fan fare", "fan-fare"}},
    {"furthermore", {"further more"}},
    {"guesswork", {"guess work"}},
    {"henceforth", {"hence forth"}},
    {"however", {"how ever"}},
    {"insofar", {"in so far"}},
    {"instead", {"in stead"}},
    {"intact", {"in tact"}},
    {"itself", {"it self"}},
    {"keystroke", {"key stoke", "key stroke"}},
    {"keystrokes", {"key stokes", "key strokes"}},
    {"laptop", {"lap top"}},
    {"lifetime", {"life time"}},
    {"middleware", {"middle ware"}},
    {"meanwhile", {"mean while"}},
    {"misunderstand", {"miss understand"}},
    {"misunderstood", {"miss understood"}},
    {"misuse", {"miss use"}},
    {"misused", {"miss used"}},
    {"multicore", {"multi core"}},
    {"multimedia", {"multi media"}},
    {"multithreading", {"multi threading"}},
    {"myself", {"my self"}},
    {"nonetheless", {"none the less"}},
    {"nothing", {"no thing"}},
    {"notwithstanding", {"not with standing"}},
    {"nowhere", {"no where"}},
    {"oftentimes", {"often times"}},
    {"overall", {"over all"}},
    {"overclocking", {"over clocking"}},
    {"overload", {"over load"}},
    {"overnight", {"over night"}},
    {"postpone", {"post pone"}},
    {"proofread", {"proof read"}},
    {"regardless", {"regard less"}},
    {"roundabout", {"round about"}},
    {"shortcoming", {"short coming"}},
    {"shortcomings", {"short comings"}},
    {"somebody", {"some body"}},
    {"somehow", {"some how"}},
    {"someone", {"some one"}},
    {"somewhere", {"some where"}},
    {"straightforward", {"straight forward"}},
    {"tenfold", {"ten fold"}},
    {"there", {"the re"}},
    {"therefore", {"there fore"}},
    {"thereupon", {"there upon"}},
    {"tradeoff", {"trade off"}},
    {"underclock", {"under clock"}},
    {"upset", {"up set"}},
    {"upward", {"up ward"}},
    {"whatsoever", {"what so ever", "what-so-ever", "whatso ever", "whatso-ever", "what soever", "what-soever"}},
    {"whereupon", {"where upon"}},
    {"widespread", {"wide spread"}},
    {"without", {"with out"}},
    {"worldwide", {"world wide"}},
    {"worthwhile", {"worth while", "worth-while"}},
};

}  // namespace

// Slots fill from the front, so the first empty one ends the used part. Fanfare fills two of six
// slots and gets a span of two; whatsoever fills all six, so find returns the end.
std::span<const std::string_view> ClosedCompoundEntry::variants() const {
  const auto used = std::find(variant_slots.begin(), variant_slots.end(), std::string_view{});
  return {variant_slots.begin(), used};
}

// Only an ASCII lower-case first letter is raised, so "anybody" becomes "Anybody". An empty word,
// or any other first character, comes back unchanged.
std::string ClosedCompoundEntry::name() const {
  std::string name(word);
  if (!name.empty() && name.front() >= 'a' && name.front() <= 'z')
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
  return name;
}

std::span<const ClosedCompoundEntry> closed_compound_table() { return table; }

MapPhraseLinter closed_compound_linter_new(std::span<const std::string_view> variants, std::string_view word) {
  std::vector<ExprBox> exprs;
  exprs.reserve(variants.size());
  // The expressions keep the order of the variant texts.
  for (std::string_view text : variants) {
    auto expr = compile_expr_str(text);
    // A failed compilation is fatal, with the error's debug text appended to this fixed prefix,
    // which the death test matches.
    if (!expr) fatal("called `Result::unwrap()` on an `Err` value: " + debug_text(expr.error()));
    exprs.push_back(std::move(*expr));
  }
  return closed_compound_linter_from_exprs(std::move(exprs), word);
}

LintGroup closed_compounds_new() {
  LintGroup group = lint_group_new();
  for (const ClosedCompoundEntry& entry : table) {
    // Each member is a whole-document rule keyed by its capitalised name, registered in table
    // order.
    group.add_linter(entry.name(),
                     std::make_unique<MapPhraseLinter>(closed_compound_linter_new(entry.variants(), entry.word)));
  }
  // Done after every member is added, so the switch reaches all of them.
  group.set_all_rules_state(SwitchState::On);
  return group;
}

}  // namespace torvel
