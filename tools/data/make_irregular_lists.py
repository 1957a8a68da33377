#!/usr/bin/env python3
"""Writes data/irregular_nouns.json and data/irregular_verbs.json.

The lists are written out here by group, so a missing or doubled form shows
up in review; the files are sorted and laid out one element a line, tab
indented. Standard library only; the same bytes on every run.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]

HEADER = ["// comments can appear in the line before an entry", "// or in place of an entry"]


def suffix_group(words, old, new):
    return [(w, w[: len(w) - len(old)] + new) for w in words.split()]


NOUNS = (
    suffix_group(
        "aircraftman airman alderman anchorman bandsman bargeman bellman boatman chairman clansman "
        "committeeman craftsman draughtsman footman freeman frontiersman frontman garbageman handyman "
        "hitman houseman iceman journeyman linesman longshoreman madman mailman man motorman muscleman "
        "nightwatchman oarsman ombudsman patrolman plainclothesman pressman repairman salesman sandman "
        "shoreman spokesman statesman steersman townsman tradesman workman", "man", "men")
    + suffix_group(
        "aircraftwoman anchorwoman businesswoman chairwoman churchwoman clanswoman committeewoman "
        "craftswoman draughtswoman frontierswoman laundrywoman laywoman oarswoman saleswoman "
        "spokeswoman stateswoman townswoman tradeswoman washerwoman woman workingwoman", "woman", "women")
    + suffix_group("cameraperson person spokesperson", "person", "people")
    + suffix_group(
        "analysis axis catharsis crisis diaeresis diagnosis ellipsis emphasis genesis hypothesis "
        "metathesis mitosis nemesis oasis parenthesis periphrasis prosthesis symbiosis synopsis testis "
        "thesis thrombosis", "is", "es")
    + suffix_group(
        "addendum atrium bacterium candelabrum continuum datum effluvium extremum forum ilium labium "
        "maximum memorandum minimum optimum pericardium quantum simulacrum solarium stratum vivarium",
        "um", "a")
    + suffix_group(
        "alveolus bacillus bronchus cactus esophagus genius papyrus pneumococcus radius stimulus "
        "stratus streptococcus succubus tarsus uterus", "us", "i")
    + suffix_group("alga formula lamina nebula patina supernova vertebra", "a", "ae")
    + [(w, w[:-2] + "ices") for w in "appendix dominatrix index matrix radix testatrix vertex".split()]
    + suffix_group("glissando graffito intermezzo palazzo panino paparazzo virtuoso", "o", "i")
    + suffix_group("cicerone dilettante genie signore", "e", "i")
    + suffix_group("criterion phenomenon polyhedron taxon", "on", "a")
    + suffix_group("château tableau", "eau", "eaux")
    + [(w, w) for w in "aircraft biceps deer fish sheep species".split()]
    + [
        ("cherub", "cherubim"), ("child", "children"), ("corpus", "corpora"), ("cyclops", "cyclopes"),
        ("foot", "feet"), ("genus", "genera"), ("goose", "geese"), ("grandchild", "grandchildren"),
        ("lira", "lire"), ("louse", "lice"), ("mouse", "mice"), ("ouroboros", "ouroboroi"),
        ("ox", "oxen"), ("pharynx", "pharynges"), ("schema", "schemata"), ("seraph", "seraphim"),
        ("tooth", "teeth"), ("woodlouse", "woodlice"),
    ]
)

_SAME = ("bet burst cost cut hit hurt input let output put read reread reset set shed shut slit split "
         "spread wet")
_PRETERITE_IS_PARTICIPLE = (
    "bend bent, bind bound, bleed bled, breed bred, bring brought, build built, buy bought, "
    "catch caught, dig dug, dive dove, feed fed, feel felt, fight fought, find found, gatekeep gatekept, "
    "get got, have had, hear heard, hold held, keep kept, kneel knelt, lay laid, lead led, leave left, "
    "lend lent, light lit, lose lost, make made, mean meant, meet met, overwind overwound, pay paid, "
    "prebind prebound, remake remade, sell sold, send sent, shine shone, shoe shod, shoot shot, sit sat, "
    "sleep slept, slide slid, spend spent, spin spun, spit spat, stand stood, stick stuck, sting stung, "
    "string strung, sweep swept, swing swung, teach taught, think thought, understand understood, "
    "weep wept, win won, wind wound")
_PARTICIPLE_IS_LEMMA = "become became, come came, run ran"
_ALL_DIFFERENT = (
    "arise arose arisen, awake awoke awoken, bear bore born, begin began begun, bid bade bidden, "
    "bite bit bitten, blow blew blown, break broke broken, choose chose chosen, do did done, "
    "drink drank drunk, drive drove driven, eat ate eaten, fall fell fallen, fly flew flown, "
    "forget forgot forgotten, forgo forwent forgone, freeze froze frozen, give gave given, go went gone, "
    "grow grew grown, know knew known, lie lay lain, mistake mistook mistaken, overtake overtook overtaken, "
    "overthrow overthrew overthrown, overwrite overwrote overwritten, partake partook partaken, "
    "redo redid redone, ride rode ridden, ring rang rung, rise rose risen, see saw seen, sew sewed sewn, "
    "shake shook shaken, show showed shown, shrink shrank shrunk, sing sang sung, sink sank sunk, "
    "slay slew slain, speak spoke spoken, spring sprang sprung, steal stole stolen, stink stank stunk, "
    "stride strode stridden, strike struck stricken, strive strove striven, swear swore sworn, "
    "swell swelled swollen, swim swam swum, take took taken, tear tore torn, throw threw thrown, "
    "tread trod trodden, undergo underwent undergone, undo undid undone, wake woke woken, wear wore worn, "
    "weave wove woven, write wrote written")


def _pairs(text):
    return [tuple(item.split()) for item in text.split(", ")]


VERBS = (
    [(w, w, w) for w in _SAME.split()]
    + [(a, b, b) for a, b in _pairs(_PRETERITE_IS_PARTICIPLE)]
    + [(a, b, a) for a, b in _pairs(_PARTICIPLE_IS_LEMMA)]
    + _pairs(_ALL_DIFFERENT)
)

# Verbs with no entry of their own, noted before the lemma they sort beside.
VERB_NOTES = {
    "bear": "// be/am/are/is -- was/were -- been",
    "burst": "// burn -- burned -- burned/burnt",
    "get": "// get -- got -- gotten",
    "lay": "// lay -- laid -- lain",
    "put": "// prove -- proved -- proven/proved",
    "sink": "// sink -- sank -- sunken??",
    "speak": "// sneak -- sneaked/snuck -- sneaked/snuck",
    "wet": "// wet -- wetted -- wetted",
}


def render(elements):
    lines = [json.dumps(e, ensure_ascii=False) for e in elements]
    return "[\n" + ",\n".join("\t" + line for line in lines) + "\n]\n"


def main():
    nouns = sorted(NOUNS, key=lambda pair: pair[0].replace("â", "a"))
    verbs = sorted(VERBS)
    assert len(nouns) == 183 and len({n[0] for n in nouns}) == 183, len(nouns)
    assert len(verbs) == 140 and len({v[0] for v in verbs}) == 140, len(verbs)
    verb_elements = list(HEADER)
    for verb in verbs:
        if verb[0] in VERB_NOTES:
            verb_elements.append(VERB_NOTES[verb[0]])
        verb_elements.append(list(verb))
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data"
    (out / "irregular_nouns.json").write_bytes(render(HEADER + [list(n) for n in nouns]).encode())
    (out / "irregular_verbs.json").write_bytes(render(verb_elements).encode())


if __name__ == "__main__":
    main()
