#!/usr/bin/python3
"""Writes data/affixes.json, the attribute file of the curated dictionary.

The rules are fixed by the engine (each flag's replacements, targets and
metadata); only the "//" notes are ours. Kept as a program so that the JSON
layout (key order, indentation) stays uniform and reviewable.
"""
import json
import sys

def rep(add, cond, remove=""):
    return {"remove": remove, "add": add, "condition": cond}

def tgt(metadata, if_base=None):
    t = {"metadata": metadata}
    if if_base is not None:
        t["if_base"] = if_base
    return t

def affix(desc, kind, cross, reps, target=(), base=None, note=None, rename_ok=False):
    e = {"#": desc}
    if note:
        e["//"] = note
    if rename_ok:
        e["rename_ok"] = True
    e.update({"kind": kind, "cross_product": cross, "replacements": list(reps),
              "target": list(target), "base_metadata": base or {}})
    return e

def prop(desc, metadata, propagate=False, note=None, rename_ok=False):
    e = {"#": desc}
    if note:
        e["//"] = note
    if rename_ok:
        e["rename_ok"] = True
    if propagate:
        e["propagate"] = True
    e["metadata"] = metadata
    return e

ADJ = {"adjective": {}}
VERB = {"verb": {}}
NOUN = {"noun": {}}
ER_FAMILY = [rep("r", "e"), rep("ier", "[^aeiou]y", "y"), rep("er", "[aeiou]y"), rep("er", "[^ey]")]

affixes = {
    "K": affix("'pro-' prefix", "prefix", True, [rep("pro", ".")], rename_ok=True),
    "L": affix("'-ment' suffix", "suffix", True, [rep("ment", ".")], rename_ok=True),
    "E": affix("'dis-' prefix", "prefix", True, [rep("dis", ".")], rename_ok=True),
    "Y": affix("'-ly' suffix", "suffix", True, [rep("ly", ".")],
               [tgt({"adverb": {"is_manner": True}})], ADJ,
               note="only adjectives take -ly, so the base is marked as one"),
    "U": affix("'un-' prefix", "prefix", True, [rep("un", ".")]),
    "H": affix("'-(ie)th' suffix", "suffix", False,
               [rep("ieth", "y", "y"), rep("th", "[^y]")],
               note="ordinals of number words"),
    "^": affix("'-(i)est' superlative suffix", "suffix", False,
               [rep("st", "e"), rep("iest", "[^aeiou]y", "y"), rep("est", "[aeiou]y"), rep("est", "[^ey]")],
               [tgt({"adjective": {"degree": "Superlative"}}, ADJ)]),
    ">": affix("'-(i)er' comparative suffix; agent suffix. see also 'c' which marks a comparative form",
               "suffix", True, ER_FAMILY,
               [tgt({"adjective": {"degree": "Comparative"}}, ADJ),
                tgt({"noun": {"//": "the doer of the verb: bake, baker"}}, VERB)]),
    "e": affix("'de-' prefix", "prefix", True, [rep("de", ".")]),
    "v": affix("'-ive' suffix", "suffix", False, [rep("ive", "e", "e"), rep("ive", "[^e]")]),
    "n": affix("nominalization suffixes: -ion, -ication, -en", "suffix", True,
               [rep("ion", "e", "e"), rep("ication", "y", "y"), rep("en", "[^ey]")]),
    "r": affix("'re-' prefix", "prefix", True, [rep("re", ".")]),
    "Z": affix("'-(i)(e)rs' suffix", "suffix", True,
               [rep("rs", "e"), rep("iers", "[^aeiou]y", "y"), rep("ers", "[aeiou]y"), rep("ers", "[^ey]")],
               rename_ok=True),
    "p": affix("'-(i)ness' suffix", "suffix", True,
               [rep("iness", "[^aeiou]y", "y"), rep("ness", "[aeiou]y"), rep("ness", "[^y]")],
               rename_ok=True),
    "g": affix("-'s possessive suffix; contraction of 'has' and 'is", "suffix", True, [rep("'s", ".")],
               [tgt({"noun": {"is_possessive": True}})], NOUN,
               note="the contraction reading is left to the rules"),
    "W": affix("'con-' prefix", "prefix", True, [rep("con", ".")], rename_ok=True),
    "B": affix("'-able' suffix", "suffix", True,
               [rep("able", "[^aeiou]"), rep("able", "ee"), rep("able", "[^aeiou]e", "e")],
               [tgt({"adjective": {"degree": "Positive"}}, VERB)]),
    "S": affix("'-(i)(e)s' plural suffix", "suffix", True,
               [rep("ies", "[^aeiou]y", "y"), rep("s", "[aeiou]y"), rep("es", "[sxzh]"), rep("s", "[^sxzhy]")],
               [tgt({"noun": {"is_plural": True}}, NOUN),
                tgt({"verb": {"verb_form": "THIRD_PERSON_SINGULAR"}}, VERB)],
               note="plural of a noun, third person of a verb, or both"),
    "d": affix("'-(e)d' suffix; verb past", "suffix", True,
               [rep("d", "e"), rep("ied", "[^aeiou]y", "y"), rep("ed", "[^ey]"), rep("ed", "[aeiou]y")],
               [tgt({"adjective": {"degree": "Positive"}}),
                tgt({"verb": {"verb_form": "PAST"}}, VERB)],
               note="past forms double as participial adjectives"),
    "G": affix("'-ing' suffix", "suffix", True, [rep("ing", "e", "e"), rep("ing", "[^e]")],
               [tgt({"verb": {"verb_form": "PROGRESSIVE"}, "noun": {"is_mass": True}, "adjective": {}})],
               note="the gerund is also a mass noun and a participial adjective"),
    "Q": affix("'-ally' suffix", "suffix", True, [rep("ally", ".")], [tgt({"adverb": {}})], rename_ok=True),
    "f": affix("'-ful' suffix", "suffix", True, [rep("ful", ".")]),
    "i": affix("'in-' prefix", "prefix", True, [rep("in", ".")]),
    "X": affix("'-ions', '-ications', '-ens' suffixes", "suffix", True,
               [rep("ions", "e", "e"), rep("ications", "y", "y"), rep("ens", "[^ey]")], rename_ok=True),
    "z": affix("'-ings' suffix", "suffix", True, [rep("ings", "e", "e"), rep("ings", "[^e]")], rename_ok=True),
}

P = prop
properties = {
    "N": P("noun property", NOUN),
    "O": P("proper noun property", {"noun": {"is_proper": True}}, True),
    "l": P("linking verb property", {"verb": {"is_linking": True}}),
    "V": P("verb property", VERB),
    "j": P("verb past property", {"verb": {"verb_form": "PAST"}}),
    "J": P("adjective property", ADJ),
    "x": P("swear word property", {"swear": True}, True),
    "†": P("slang/informal/nonstandard (always) property", {"slang": True},
           note="recorded for the rules' authors; no field holds it yet"),
    "‡": P("slang/informal/nonstandard (some senses only) property", {"slang": True}),
    "C": P("conjunction property", {"conjunction": {}}),
    "I": P("pronoun property", {"pronoun": {}}),
    "0": P("singular noun property", {"noun": {"is_singular": True}}),
    "9": P("plural noun property", {"noun": {"is_plural": True}}),
    "~": P("common word property", {"common": True}, True, rename_ok=True),
    "P": P("preposition property", {"preposition": True}),
    "D": P("determiner property", {"determiner": {}}),
    "q": P("quantifier property", {"determiner": {"is_quantifier": True}}),
    "R": P("adverb property", {"adverb": {}}),
    "s": P("subject case property", {"pronoun": {"is_subject": True}}),
    "o": P("object case property", {"pronoun": {"is_object": True}}),
    "1": P("first-person property", {"pronoun": {"person": "First"}}),
    "2": P("second-person property", {"pronoun": {"person": "Second"}}),
    "3": P("third-person property", {"pronoun": {"person": "Third"}}),
    "c": P("comparative property", {"adjective": {"degree": "Comparative"}}),
    "u": P("superlative property", {"adjective": {"degree": "Superlative"}}),
    "*": P("singular third-person subject pronoun property", {"pronoun": {"is_singular": True, "person": "Third"}}),
    ".": P("singular pronoun property", {"pronoun": {"is_singular": True}}),
    ":": P("plural pronoun property", {"pronoun": {"is_plural": True}}),
    "A": P("auxiliary verb property", {"verb": {"is_auxiliary": True}}),
    "<": P("American property", {"dialects": "AMERICAN"}, True, rename_ok=True),
    "!": P("GB property", {"dialects": "BRITISH"}, True, rename_ok=True),
    "@": P("CA property", {"dialects": "CANADIAN"}, True),
    "_": P("AU property", {"dialects": "AUSTRALIAN"}, True),
    "₹": P("IN property", {"dialects": "INDIAN"}, True),
    "F": P("reflexive property", {"pronoun": {"is_reflexive": True}}),
    "M": P("demonstrative determiner property", {"determiner": {"is_demonstrative": True}}),
    "5": P("possessive determiner property", {"determiner": {"is_possessive": True}}),
    "a": P("personal pronoun property", {"pronoun": {"is_personal": True}}),
    "m": P("mass noun (only) property", {"noun": {"is_mass": True}}),
    "w": P("mass + countable noun property", {"noun": {"is_countable": True, "is_mass": True}}),
    "b": P("verb lemma form property", {"verb": {"verb_form": "LEMMA"}}),
    "t": P("verb preterite / simple past form property", {"verb": {"verb_form": "PRETERITE"}}),
    "T": P("verb past participle form property", {"verb": {"verb_form": "PAST_PARTICIPLE"}}),
    "6": P("verb progressive form property", {"verb": {"verb_form": "PROGRESSIVE"}}),
    "h": P("verb third person singular present form property", {"verb": {"verb_form": "THIRD_PERSON_SINGULAR"}}),
    "y": P("adverb of manner property", {"adverb": {"is_manner": True}}),
    "8": P("adverb of frequency property", {"adverb": {"is_frequency": True}}),
    "%": P("adverb of degree property", {"adverb": {"is_degree": True}}),
    "♂": P("masculine property", {"//": "grammatical gender is not tracked"}),
    "♀": P("feminine property", {"//": "grammatical gender is not tracked"}),
    "ª": P("animate property", {"//": "animacy is not tracked"}),
    "(": P("prefix property", {"affix": {"is_prefix": True}}),
    "/": P("phrasal verb property", {"verb": {"is_phrasal": True}},
           note="is_phrasal is not a field yet, so this marks a verb"),
    "☁": P("abstract noun property", {"noun": {"is_abstract": True}}),
    "4": P("abbreviation property", {"abbreviation": True}),
    "k": P("contraction property", {"contraction": True}),
}

out = sys.argv[1] if len(sys.argv) > 1 else "data/affixes.json"
with open(out, "w", encoding="utf-8", newline="\n") as f:
    json.dump({"affixes": affixes, "properties": properties}, f, ensure_ascii=False, indent=2)
    f.write("\n")
