#!/usr/bin/env python3
"""Turns the tagged Brown corpus into sentences of (word, universal tag).

Usage: brown_upos.py CORPUS_DIR OUT_DIR
Writes OUT_DIR/train.tsv and OUT_DIR/heldout.tsv (every tenth sentence):
one "word<TAB>TAG" line per token, a blank line after each sentence.
"""
import os
import re
import sys

BASE = {
    'at': 'DET', 'abn': 'DET', 'abx': 'DET', 'dt': 'DET', 'dti': 'DET', 'dts': 'DET', 'dtx': 'DET',
    'ap': 'ADJ', 'abl': 'ADV',
    'nn': 'NOUN', 'nns': 'NOUN', 'nn$': 'NOUN', 'nns$': 'NOUN',
    'np': 'PROPN', 'nps': 'PROPN', 'np$': 'PROPN', 'nps$': 'PROPN',
    'nr': 'NOUN', 'nrs': 'NOUN', 'nr$': 'NOUN',
    'jj': 'ADJ', 'jjr': 'ADJ', 'jjs': 'ADJ', 'jjt': 'ADJ', 'od': 'ADJ', 'jj$': 'ADJ',
    'cd': 'NUM', 'cd$': 'NUM',
    'rb': 'ADV', 'rbr': 'ADV', 'rbt': 'ADV', 'rn': 'ADV', 'ql': 'ADV', 'qlp': 'ADV', 'wql': 'ADV',
    'wrb': 'ADV', 'rb$': 'ADV',
    'rp': 'ADP', 'in': 'ADP', 'cs': 'SCONJ', 'cc': 'CCONJ',
    'to': 'PART', '*': 'PART',
    'vb': 'VERB', 'vbd': 'VERB', 'vbg': 'VERB', 'vbn': 'VERB', 'vbz': 'VERB',
    'be': 'AUX', 'bed': 'AUX', 'bedz': 'AUX', 'beg': 'AUX', 'bem': 'AUX', 'ben': 'AUX',
    'ber': 'AUX', 'bez': 'AUX', 'md': 'AUX',
    'hv': 'VERB', 'hvd': 'VERB', 'hvg': 'VERB', 'hvn': 'VERB', 'hvz': 'VERB',
    'do': 'VERB', 'dod': 'VERB', 'doz': 'VERB',
    'pps': 'PRON', 'ppss': 'PRON', 'ppo': 'PRON', 'ppl': 'PRON', 'ppls': 'PRON', 'pn': 'PRON',
    'pn$': 'PRON', 'pp$': 'PRON', 'pp$$': 'PRON', 'wps': 'PRON', 'wpo': 'PRON', 'wp$': 'PRON',
    'wdt': 'PRON', 'ex': 'PRON',
    'uh': 'INTJ',
}
PUNCT = set('. , : ; ( ) -- \' `` \'\' ? ! ---'.split())
VERBAL = re.compile(r'^(vb|be|hv|do)')


def base_tag(tag):
    """The Brown tag stripped of foreign-word, title, headline and cited markers, first part of a compound."""
    tag = re.sub(r'-(tl|hl|nc)', '', tag)
    if tag.startswith('fw-'):
        tag = tag[3:]
    first = tag.split('+')[0]
    return first, tag


def upos(words, tags, i):
    word = words[i]
    full = tags[i]
    first, stripped = base_tag(full)
    if first in PUNCT or all(not c.isalnum() for c in word):
        return 'SYM' if word in ('$', '%', '&', '+', '=', '#', '@') else 'PUNCT'
    if first == '*':
        return 'PART'
    if first.endswith('*'):  # negated auxiliaries: don't, can't, wasn't
        first = first[:-1]
        if first in ('do', 'dod', 'doz', 'hv', 'hvd', 'hvz', 'md') or first.startswith('be'):
            return 'AUX'
    if first == 'nil':
        return 'NOUN'
    tag = BASE.get(first)
    if tag is None:
        tag = BASE.get(first.rstrip('$'), 'NOUN')
    if first.startswith(('hv', 'do')) and not first.endswith('*') and '+' not in stripped:
        # have/do as auxiliaries when a verb follows, perhaps after an adverb, a negation or an inverted subject
        for j in range(i + 1, min(i + 5, len(tags))):
            nxt, _ = base_tag(tags[j])
            if VERBAL.match(nxt):
                return 'AUX'
            if nxt not in ('rb', '*', 'pps', 'ppss', 'ql', 'np', 'at', 'nn', 'nns'):
                break
    if first in ('nr', 'nrs') and word[:1].isupper():
        return 'PROPN'
    return tag


QUOTES = {'``': '"', "''": '"'}


def sentences(corpus):
    names = sorted(n for n in os.listdir(corpus) if re.fullmatch(r'c[a-r]\d\d', n))
    for name in names:
        with open(os.path.join(corpus, name), encoding='utf-8') as f:
            for line in f:
                items = line.split()
                if not items:
                    continue
                words, tags = [], []
                for item in items:
                    word, _, tag = item.rpartition('/')
                    words.append(QUOTES.get(word, word))
                    tags.append(tag.lower())
                yield [(w, upos(words, tags, i)) for i, w in enumerate(words)]


def main():
    corpus, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'train.tsv'), 'w', encoding='utf-8') as train, \
            open(os.path.join(out, 'heldout.tsv'), 'w', encoding='utf-8') as held:
        for n, sent in enumerate(sentences(corpus)):
            f = held if n % 10 == 9 else train
            for w, t in sent:
                f.write(f'{w}\t{t}\n')
            f.write('\n')


if __name__ == '__main__':
    main()
