#!/usr/bin/env python3
"""Words with a single part of speech in WordNet, with their regular forms.

Usage: wordnet_lexicon.py WORDNET_DIR OUT.tsv [MIN_TAGGED_SENSES]
Writes one "word<TAB>TAG" line per lower-case form. The tagger's trainer adds
these to its table for words the corpus never shows, so that common modern
words are not left without a tag. Names (lemmas WordNet only writes with a
capital) are PROPN; a form that two parts of speech would produce is left out.
With MIN_TAGGED_SENSES only lemmas with at least that many senses seen in
WordNet's tagged texts are kept, which favours common words.
"""
import os
import re
import sys

POS = {'noun': 'NOUN', 'verb': 'VERB', 'adj': 'ADJ', 'adv': 'ADV'}
WORD = re.compile(r"^[a-z][a-z']*$")


def lemmas(wordnet, pos, min_tagged):
    """(lemma, kept) pairs: every lemma, kept when common enough."""
    with open(os.path.join(wordnet, 'index.' + pos), encoding='latin-1') as f:
        for line in f:
            if line.startswith(' '):
                continue
            parts = line.split(' ')
            lemma = parts[0]
            if not WORD.match(lemma):
                continue
            pointers = int(parts[3])
            tagged = int(parts[5 + pointers])
            yield lemma, tagged >= min_tagged


def capitalised_only(wordnet):
    """Noun lemmas that WordNet writes with a capital in every synset."""
    seen = {}
    with open(os.path.join(wordnet, 'data.noun'), encoding='latin-1') as f:
        for line in f:
            if line.startswith(' '):
                continue
            parts = line.split(' ')
            count = int(parts[3], 16)
            for i in range(count):
                word = parts[4 + 2 * i]
                low = word.lower()
                seen[low] = seen.get(low, True) and word[:1].isupper()
    return {w for w, cap in seen.items() if cap}


def plural(w):
    if re.search(r'(s|x|z|ch|sh)$', w):
        return w + 'es'
    if re.search(r'[^aeiou]y$', w):
        return w[:-1] + 'ies'
    return w + 's'


def verb_forms(w):
    forms = [plural(w)]
    if w.endswith('e'):
        forms.append(w + 'd')
        forms.append(w + 'ing' if w.endswith('ee') else w[:-1] + 'ing')
    elif re.search(r'[^aeiou]y$', w):
        forms.append(w[:-1] + 'ied')
        forms.append(w + 'ing')
    else:
        forms.append(w + 'ed')
        forms.append(w + 'ing')
    return forms


def main():
    wordnet, out = sys.argv[1], sys.argv[2]
    min_tagged = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    listed = {pos: list(lemmas(wordnet, pos, min_tagged)) for pos in POS}
    # Ambiguity is judged over every lemma, common or not.
    by_pos = {pos: {w for w, _ in items} for pos, items in listed.items()}
    kept = {pos: {w for w, k in items if k} for pos, items in listed.items()}
    names = capitalised_only(wordnet)
    count = {}
    for pos, words in by_pos.items():
        for w in words:
            count[w] = count.get(w, 0) + 1
    forms = {}

    def add(form, tag):
        forms.setdefault(form, set()).add(tag)

    for pos, words in kept.items():
        for w in words:
            if count[w] != 1:
                continue
            tag = POS[pos]
            if pos == 'noun' and w in names:
                add(w, 'PROPN')
                continue
            add(w, tag)
            if pos == 'noun':
                add(plural(w), tag)
            elif pos == 'verb':
                for f in verb_forms(w):
                    add(f, tag)
    every = set().union(*by_pos.values())
    with open(out, 'w', encoding='utf-8') as f:
        for form in sorted(forms):
            tags = forms[form]
            # A derived form that is itself a lemma of another part of speech is ambiguous.
            if len(tags) == 1 and not (form in every and count.get(form, 0) != 1):
                f.write(f'{form}\t{next(iter(tags))}\n')


if __name__ == '__main__':
    main()
