#!/usr/bin/env python3
"""Writes data/thesaurus.zst and data/word-frequencies.txt.

The synonym list comes from WordNet: a word's synonyms are the other members
of each of its synsets and of the synsets those point to as similar (&), see
also (^) or verb group ($). One line per head word, "head,syn,syn,...",
synonyms in code-point order; the lines are sorted case-insensitively and the
text is compressed as one zstd frame with the zstd tool.

The frequency list ranks the lower-case ASCII words of public-domain text
(State of the Union addresses, Moby Dick, WordNet's glosses) by count, more
frequent first, ties in code-point order.

Standard library and the zstd tool only; the same bytes on every run with the
pinned sources (see README.md).
"""
import argparse
import collections
import pathlib
import re
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
POINTERS = {"&", "^", "$"}
FREQUENCY_WORDS = 22000
LONGEST_WORD = 19


def read_synsets(wordnet):
    """(pos, offset) -> (members, linked synset keys, gloss) for every synset."""
    synsets = {}
    for pos in ("noun", "verb", "adj", "adv"):
        for line in (wordnet / f"data.{pos}").read_text(encoding="latin-1").splitlines():
            if line.startswith("  "):
                continue  # licence header
            body, _, gloss = line.partition(" | ")
            fields = body.split()
            offset, ss_type = fields[0], fields[2]
            count = int(fields[3], 16)
            members = []
            for i in range(count):
                word = fields[4 + 2 * i]
                word = re.sub(r"\((a|p|ip)\)$", "", word).replace("_", " ")
                members.append(word)
            at = 4 + 2 * count
            pointer_count = int(fields[at])
            links = []
            for i in range(pointer_count):
                symbol, target, target_pos = fields[at + 1 + 4 * i: at + 4 + 4 * i]
                if symbol in POINTERS:
                    links.append((normal_pos(target_pos), target))
            synsets[(normal_pos(ss_type), offset)] = (members, links, gloss)
    return synsets


def normal_pos(pos):
    return "a" if pos == "s" else pos


def thesaurus_text(synsets):
    synonyms = collections.defaultdict(set)
    for members, links, _ in synsets.values():
        related = set(members)
        for key in links:
            if key in synsets:
                related.update(synsets[key][0])
        for word in members:
            synonyms[word].update(related)
    lines = []
    for head in sorted(synonyms, key=lambda w: (w.casefold(), w)):
        others = sorted(synonyms[head] - {head})
        if others:
            lines.append(",".join([head] + others))
    return "".join(line + "\n" for line in lines)


def frequency_text(corpus_files, glosses):
    counts = collections.Counter()
    for text in [f.read_text(encoding="utf-8") for f in corpus_files] + glosses:
        counts.update(re.findall(r"[a-z]+", text.lower()))
    ranked = sorted((w for w in counts if len(w) <= LONGEST_WORD), key=lambda w: (-counts[w], w))
    return "".join(w + "\n" for w in ranked[:FREQUENCY_WORDS])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wordnet", default="/usr/share/wordnet", type=pathlib.Path)
    parser.add_argument("--stdlib", required=True, type=pathlib.Path,
                        help="node_modules/@stdlib holding datasets-sotu and datasets-moby-dick")
    parser.add_argument("--out", default=ROOT / "data", type=pathlib.Path)
    args = parser.parse_args()

    synsets = read_synsets(args.wordnet)
    text = thesaurus_text(synsets).encode("utf-8")
    frame = subprocess.run(["zstd", "-19", "-q", "-c", "--no-progress", "-T1"], input=text,
                           check=True, capture_output=True).stdout
    (args.out / "thesaurus.zst").write_bytes(frame)

    corpus = sorted((args.stdlib / "datasets-sotu" / "data").glob("*.txt"))
    corpus.append(args.stdlib / "datasets-moby-dick" / "data" / "data.txt")  # the whole book
    glosses = [gloss for _, _, gloss in synsets.values()]
    (args.out / "word-frequencies.txt").write_bytes(frequency_text(corpus, glosses).encode("ascii"))


if __name__ == "__main__":
    main()
