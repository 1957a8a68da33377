#!/usr/bin/python3
"""Writes data/words.dict, the word list of the curated dictionary.

Sources (Debian packages, pinned in tools/data/README.md): the stems and
affix classes of hunspell-en-us, -en-ca and -en-au; SCOWL's lists for size
levels, dialects, abbreviations and contractions; WordNet for parts of
speech, irregular forms and phrasal verbs; the hand-written lists beside
this script for what no source has right. The output depends only on those
inputs: every collection is sorted before it is written.
"""
import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LISTS = os.path.join(HERE, "lists")

# Size level at or below which a stem is kept, and below which it is common.
KEEP_LEVEL = 60
COMMON_LEVEL = 35

# hunspell's affix classes onto ours; the replacements are the same.
AFFIX_MAP = {"A": "r", "I": "i", "U": "U", "C": "e", "E": "E", "F": "W", "K": "K",
             "V": "v", "N": "n", "X": "X", "H": "H", "Y": "Y", "G": "G", "J": "z",
             "D": "d", "T": "^", "R": ">", "Z": "Z", "S": "S", "P": "p", "M": "g",
             "B": "B", "L": "L"}
# Order in which flags are written: properties, then prefixes, then suffixes.
FLAG_ORDER = ("~NOJVRl/IsoaF123*.:DM5qPCA09mwbtTjh6cu8%y4k<!@_₹x"
              "UrEeWKi" "SgdGzZ>^pYBLvnXHQf")

DIALECT_CATS = {"american": "<", "british": "!", "canadian": "@", "australian": "_"}
SCOWL_CATS = ("english", "american", "british", "british_z", "canadian", "australian")
SCOWL_SUBS = ("words", "upper", "proper-names", "abbreviations", "contractions")
PARTICLES = {"up", "down", "off", "out", "in", "on", "over", "away", "back",
             "around", "through", "along", "about", "apart", "aside", "forward"}


def read_lines(path, encoding="utf-8"):
    with open(path, encoding=encoding) as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield line


def read_scowl(root):
    """word -> (lowest size level, categories, subcategories)."""
    level, cats, subs = {}, {}, {}
    pat = re.compile(r"^([a-z_0-9]+)-([a-z-]+)\.(\d+)$")
    for name in sorted(os.listdir(root)):
        m = pat.match(name)
        if not m or m.group(1) not in SCOWL_CATS or m.group(2) not in SCOWL_SUBS:
            continue
        cat, sub, size = m.group(1), m.group(2), int(m.group(3))
        with open(os.path.join(root, name), encoding="utf-8") as f:
            for w in f:
                w = w.strip()
                if not w:
                    continue
                level[w] = min(level.get(w, 999), size)
                cats.setdefault(w, set()).add(cat)
                subs.setdefault(w, set()).add(sub)
    hacker = set()
    with open(os.path.join(root, "special-hacker.50"), encoding="utf-8") as f:
        hacker = {w.strip() for w in f if w.strip()}
    return level, cats, subs, hacker


def read_dic(path):
    stems = {}
    with open(path, encoding="utf-8") as f:
        next(f)  # the count line
        for line in f:
            line = line.strip()
            if not line:
                continue
            word, _, flags = line.partition("/")
            if any(ch.isdigit() for ch in word):
                continue  # numbers, built by hunspell's compound rules
            mapped = {AFFIX_MAP[c] for c in flags if c in AFFIX_MAP}
            stems.setdefault(word, set()).update(mapped)
    return stems


def read_wordnet(root):
    """lemma -> {pos: tagged sense count}, multiword verbs, exception forms."""
    pos_of = {}
    multi_verbs = []
    for pos, letter in (("noun", "N"), ("verb", "V"), ("adj", "J"), ("adv", "R")):
        with open(os.path.join(root, "index." + pos), encoding="utf-8") as f:
            for line in f:
                if line.startswith(" "):
                    continue
                fields = line.split()
                lemma = fields[0]
                p_cnt = int(fields[3])
                tagged = int(fields[5 + p_cnt])
                if "_" in lemma:
                    if letter == "V" and tagged > 0:
                        multi_verbs.append((lemma.replace("_", " "), tagged))
                    continue
                d = pos_of.setdefault(lemma, {})
                d[letter] = d.get(letter, 0) + tagged
    exc = {}
    for pos in ("noun", "verb", "adj"):
        pairs = []
        with open(os.path.join(root, pos + ".exc"), encoding="utf-8") as f:
            for line in f:
                form, *bases = line.split()
                pairs.extend((form, b) for b in bases)
        exc[pos] = pairs
    return pos_of, multi_verbs, exc


def parts_of_speech(word, wn, affixes):
    """The POS flags of a lower-case stem: WordNet's tagged senses, or all of
    WordNet's when none is tagged, then what the affix classes imply."""
    out = set()
    d = wn.get(word.lower())
    if d:
        implied = {"N": {"S", "g"}, "V": {"S", "d", "G"}, "J": {"^", ">", "Y", "p"}, "R": set()}
        tagged = {p for p, n in d.items() if n > 0 or implied[p] & affixes}
        out |= tagged or set(d)
    if "g" in affixes:
        out.add("N")
    if affixes & {"d", "G"}:
        out.add("V")
    if "^" in affixes:
        out.add("J")
    return out


class Affixes:
    """The affix rules of data/affixes.json, to list the forms an entry makes."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.rules = data["affixes"]
        self.props = data["properties"]
        for rule in self.rules.values():
            for r in rule["replacements"]:
                r["elements"] = self._compile(r["condition"])

    @staticmethod
    def _compile(cond):
        out, i = [], 0
        while i < len(cond):
            if cond[i] == ".":
                out.append(None)
                i += 1
            elif cond[i] == "[":
                j = cond.index("]", i)
                body = cond[i + 1:j]
                out.append((False, body[1:]) if body.startswith("^") else (True, body))
                i = j + 1
            else:
                out.append((True, cond[i]))
                i += 1
        return out

    @staticmethod
    def _matches(elements, word, kind):
        n = len(elements)
        if len(word) < n:
            return False
        window = word[len(word) - n:] if kind == "suffix" else word[:n]
        return all(e is None or ((ch in e[1]) == e[0]) for e, ch in zip(elements, window))

    def forms(self, word, flags, out):
        out.add(word)
        for flag in flags:
            rule = self.rules.get(flag)
            if rule is None:
                continue
            derived = set()
            for r in rule["replacements"]:
                if not self._matches(r["elements"], word, rule["kind"]):
                    continue
                if rule["kind"] == "suffix" and word.endswith(r["remove"]):
                    derived.add(word[:len(word) - len(r["remove"])] + r["add"])
                elif rule["kind"] == "prefix" and word.startswith(r["remove"]):
                    derived.add(r["add"] + word[len(r["remove"]):])
            if rule["cross_product"]:
                carried = [g for g in flags if g in self.rules and self.rules[g]["kind"] != rule["kind"]]
                for d in derived:
                    self.forms(d, carried, out)
            else:
                out |= derived
        return out


def order_flags(flags):
    return "".join(sorted(flags, key=lambda c: (FLAG_ORDER.find(c) % 1000, c)))


def read_tab(name):
    out = []
    for line in read_lines(os.path.join(LISTS, name)):
        out.append(line.split("\t") if "\t" in line else line.split())
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hunspell", default="/usr/share/hunspell")
    ap.add_argument("--scowl", default="/usr/share/dict/scowl")
    ap.add_argument("--wordnet", default="/usr/share/wordnet")
    ap.add_argument("--affixes", default="data/affixes.json")
    ap.add_argument("--out", default="data/words.dict")
    args = ap.parse_args()

    level, cats, subs, hacker = read_scowl(args.scowl)
    wn, multi_verbs, exc = read_wordnet(args.wordnet)

    stems = {}
    for dic in ("en_US", "en_CA", "en_AU"):
        for w, f in read_dic(os.path.join(args.hunspell, dic + ".dic")).items():
            stems.setdefault(w, set()).update(f)

    entries = {}  # word -> set of flags (main section)

    def add(word, flags):
        entries.setdefault(word, set()).update(flags)

    for w, affixes in stems.items():
        lv = level.get(w)
        if lv is None or lv > KEEP_LEVEL:
            continue
        flags = set(affixes)
        c = cats.get(w, set())
        s = subs.get(w, set())
        if lv <= COMMON_LEVEL:
            flags.add("~")
        if w[:1].isupper():
            if w.lower() != w and not w.isupper():
                flags.add("O")
            if "abbreviations" in s:
                flags.add("4")
        else:
            flags |= parts_of_speech(w, wn, affixes)
            if "abbreviations" in s:
                flags.add("4")
        if "contractions" in s:
            flags.add("k")
        if "english" not in c:
            flags |= {DIALECT_CATS[k] for k in c if k in DIALECT_CATS}
        add(w, flags)

    # Contractions are forms in SCOWL, not hunspell stems.
    for w, s in subs.items():
        if "contractions" in s and level[w] <= KEEP_LEVEL and "english" in cats[w]:
            add(w, {"k", "~"} if level[w] <= COMMON_LEVEL else {"k"})

    # Irregular forms: verbs from our list, nouns and adjectives from WordNet.
    kept = lambda w: w in entries or level.get(w, 999) <= KEEP_LEVEL
    for lemma, pret, part in read_tab("irregular_verbs.txt"):
        add(lemma, {"V", "b"})
        for form in pret.split("/"):
            add(form, {"V", "t"})
        for form in part.split("/"):
            add(form, {"V", "T"})
    for form, base in exc["noun"]:
        if form != base and kept(form) and base in entries and "_" not in form:
            add(form, {"N", "9"})
    for form, base in exc["adj"]:
        if form == base or not kept(form) or base not in entries:
            continue
        if form.endswith("er") or form in ("worse", "more", "less"):
            add(form, {"J", "c"})
        elif form.endswith("est") or form in ("worst", "most", "least"):
            add(form, {"J", "u"})

    for (word,) in read_tab("swear_words.txt"):
        if word in entries:
            entries[word].add("x")
        else:
            add(word, {"x"} | parts_of_speech(word, wn, set()))
    for kind, word in read_tab("mass_nouns.txt"):
        add(word, {"N", kind})
    # The hand list adds to closed-class words, or replaces what the
    # sources gave the pure function words.
    replaced = {}
    for word, flags in read_tab("closed_classes.txt"):
        if flags.startswith("="):
            replaced[word] = entries.get(word, set())
            entries[word] = set(flags[1:])
        else:
            add(word, set(flags))
    # Forms that only the replaced flags made ("things" from "the") become
    # entries of their own.
    affixes = Affixes(args.affixes)
    made = set()
    for w, f in entries.items():
        affixes.forms(w, order_flags(f), made)
    for word in sorted(replaced):
        for form in sorted(affixes.forms(word, order_flags(replaced[word]), set()) - made):
            flags = parts_of_speech(form, wn, set()) if form.islower() else set()
            add(form, flags)
            made.add(form)

    # Phrasal verbs: WordNet's tagged verb + particle pairs of known verbs.
    for phrase, tagged in sorted(multi_verbs):
        parts = phrase.split(" ")
        if len(parts) == 2 and parts[1] in PARTICLES and "V" in entries.get(parts[0], ()) \
                and tagged >= 1:
            add(phrase, {"V", "/"})

    fixed = {}
    for line in read_lines(os.path.join(LISTS, "fixed_entries.txt")):
        word = line.split("#")[0].rstrip().split("/")[0]
        fixed[word] = line

    # Technical terms and abbreviations not in the main section.
    technical = {}
    for w in sorted(hacker):
        if w in entries or w in fixed or any(ch.isdigit() for ch in w):
            continue
        flags = set()
        if "abbreviations" in subs.get(w, ()):
            flags.add("4")
        if w.islower():
            flags |= parts_of_speech(w, wn, set())
        technical[w] = flags

    extra = []
    for line in read_lines(os.path.join(LISTS, "extra_words.txt")):
        word = line.split("/")[0]
        if word in fixed or word in technical:
            continue
        if word in entries:
            entries[word].update(line.partition("/")[2])
            continue
        extra.append(line)

    def line_of(word, flags):
        if word in fixed:
            return fixed.pop(word)
        return word + "/" + order_flags(flags)

    main_words = sorted(set(entries) | {w for w in fixed if w not in technical}, key=lambda w: (w.lower(), w))
    out_lines = ["# The curated dictionary's word list, generated by tools/data/make_word_list.py.",
                 "# Each entry is a word, optionally followed by \"/\" and its flags (data/affixes.json).",
                 "# Main section: general English, with American, British, Canadian and Australian spellings."]
    for w in main_words:
        out_lines.append(line_of(w, entries.get(w, set())))
    out_lines.append("# Technical terms and abbreviations, sorted case-sensitively.")
    for w in sorted(technical):
        out_lines.append(line_of(w, technical[w]))
    out_lines.append("# Newly added words.")
    out_lines.extend(sorted(extra))
    out_lines.append("#ticktacktoe/Ng     # tic-tac-toe")
    assert not fixed, fixed

    n = sum(1 for l in out_lines if not l.startswith("#"))
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(str(n + 40) + "\n")
        f.write("\n".join(out_lines) + "\n")
    print(f"{args.out}: {n} entries", file=sys.stderr)


if __name__ == "__main__":
    main()
