#!/usr/bin/python3
"""Trains the noun-phrase chunker and writes its vocabulary and model file.

Usage: chunker_train.py TAGGED_DIR VOCAB.json MODEL.mpk PARITY.json [EPOCHS]

TAGGED_DIR holds train.tsv and heldout.tsv as tagger-train writes them
("text<TAB>gold tag<TAB>our tag" per token, a blank line after each
sentence). Labels come from a noun-phrase rule over the gold tags; the
network sees the tags our tagger gives, as it will at run time. PARITY.json
receives held-out sentences with the network's outputs, for the C++ test.
"""
import json
import random
import sys

import msgpack
import torch
from torch import nn

TAGS = ['ADJ', 'ADP', 'ADV', 'AUX', 'CCONJ', 'DET', 'INTJ', 'NOUN', 'NUM', 'PART', 'PRON', 'PROPN',
        'PUNCT', 'SCONJ', 'SYM', 'VERB']
WORD_WIDTH, TAG_WIDTH, HIDDEN, TAG_ROWS = 6, 8, 14, 20
NOMINAL = {'NOUN', 'PROPN', 'PRON', 'NUM'}
MODIFIER = {'DET', 'ADJ', 'NUM'}


def read(path):
    sents, cur = [], []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                if cur:
                    sents.append(cur)
                cur = []
                continue
            text, gold, ours = line.split('\t')
            cur.append((text, gold, None if ours == '-' else ours))
    if cur:
        sents.append(cur)
    return sents


def np_labels(gold):
    """Runs of determiners, adjectives, numbers and nominals that contain a nominal
    head, with adverbs that modify an adjective inside the run."""
    n = len(gold)
    labels = [False] * n
    i = 0
    while i < n:
        j = i
        while j < n and (gold[j] in MODIFIER or gold[j] in NOMINAL or
                         (gold[j] == 'ADV' and j + 1 < n and gold[j + 1] == 'ADJ' and j > i)):
            j += 1
        if j > i and any(t in NOMINAL for t in gold[i:j]):
            # A run ends at its last nominal: "the big dog happy" keeps "happy" out.
            last = max(k for k in range(i, j) if gold[k] in NOMINAL)
            for k in range(i, last + 1):
                labels[k] = True
        i = max(j, i + 1)
    return labels


def tag_index(tag):
    return 1 if tag is None else TAGS.index(tag) + 2


def build_vocab(train):
    counts = {}
    for s in train:
        for text, _, _ in s:
            counts[text] = counts.get(text, 0) + 1
    kept = sorted((w for w, c in counts.items() if c >= 2), key=lambda w: (-counts[w], w))
    # Row 0 is never used and "<UNK>" is row 1; the rarest kept word shares
    # row 1, so the number of keys equals the number of rows.
    vocab = {'<UNK>': 1}
    for i, w in enumerate(kept[:-1]):
        vocab[w] = i + 2
    vocab[kept[-1]] = 1
    return vocab


class Chunker(nn.Module):
    def __init__(self, rows):
        super().__init__()
        self.words = nn.Embedding(rows, WORD_WIDTH)
        self.tags = nn.Embedding(TAG_ROWS, TAG_WIDTH)
        self.lstm = nn.LSTM(WORD_WIDTH + TAG_WIDTH, HIDDEN, bias=False, batch_first=True, bidirectional=True)
        self.out = nn.Linear(2 * HIDDEN, 1)
        self.dropout = nn.Dropout(0.3)

    def forward(self, words, tags, lengths):
        x = self.dropout(torch.cat([self.words(words), self.tags(tags)], dim=-1))
        packed = nn.utils.rnn.pack_padded_sequence(x, lengths, batch_first=True, enforce_sorted=False)
        h, _ = self.lstm(packed)
        h, _ = nn.utils.rnn.pad_packed_sequence(h, batch_first=True)
        return self.out(h).squeeze(-1)


def tensors(sents, vocab):
    out = []
    for s in sents:
        w = [vocab.get(t, 1) for t, _, _ in s]
        u = [tag_index(o) for _, _, o in s]
        y = [1.0 if l else 0.0 for l in np_labels([g for _, g, _ in s])]
        out.append((w, u, y))
    return out


def batch(items):
    n = max(len(w) for w, _, _ in items)
    pad = lambda seq, v: seq + [v] * (n - len(seq))
    words = torch.tensor([pad(w, 0) for w, _, _ in items])
    tags = torch.tensor([pad(u, 0) for _, u, _ in items])
    ys = torch.tensor([pad(y, 0.0) for _, _, y in items])
    lengths = torch.tensor([len(w) for w, _, _ in items])
    mask = torch.arange(n)[None, :] < lengths[:, None]
    return words, tags, ys, lengths, mask


def evaluate(model, data):
    model.eval()
    ok = total = 0
    with torch.no_grad():
        for i in range(0, len(data), 512):
            words, tags, ys, lengths, mask = batch(data[i:i + 512])
            y = model(words, tags, lengths)
            ok += (((y > 0.5) == (ys > 0.5)) & mask).sum().item()
            total += mask.sum().item()
    return ok / total


def stored(param, rng):
    t = param.detach().to(torch.float32).contiguous()
    ident = ''.join(rng.choice('0123456789abcdefghijklmnopqrstuvwxyz') for _ in range(13))
    return {'id': ident, 'param': {'bytes': t.numpy().astype('<f4').tobytes(), 'shape': list(t.shape), 'dtype': 'F32'}}


def linear(weight, rng, bias=None):
    return {'weight': stored(weight, rng), 'bias': None if bias is None else stored(bias, rng)}


def direction(lstm, suffix, rng):
    # The framework stacks the gates as input, forget, cell, output and
    # multiplies W x; the file stores each gate as [inputs, units].
    w_ih = getattr(lstm, 'weight_ih_l0' + suffix)
    w_hh = getattr(lstm, 'weight_hh_l0' + suffix)
    gate = lambda k: {'input_transform': linear(w_ih[k * HIDDEN:(k + 1) * HIDDEN].t(), rng),
                      'hidden_transform': linear(w_hh[k * HIDDEN:(k + 1) * HIDDEN].t(), rng)}
    return {'input_gate': gate(0), 'forget_gate': gate(1), 'output_gate': gate(3), 'cell_gate': gate(2),
            'd_hidden': None}


def export(model, path):
    rng = random.Random(8)
    item = {
        'embedding_words': {'weight': stored(model.words.weight, rng)},
        'embedding_upos': {'weight': stored(model.tags.weight, rng)},
        'lstm': {'forward': direction(model.lstm, '', rng), 'reverse': direction(model.lstm, '_reverse', rng),
                 'd_hidden': None},
        'linear_out': linear(model.out.weight.t(), rng, model.out.bias),
        'dropout': None,
    }
    doc = {
        'metadata': {'float': 'f32', 'int': 'i32', 'format': 'tools/train/chunker_train.py: named-key msgpack record',
                     'version': torch.__version__, 'settings': 'full precision, parameters as 32-bit floats'},
        'item': item,
        '_b': [],
    }
    with open(path, 'wb') as f:
        f.write(msgpack.packb(doc, use_bin_type=True))


def main():
    tagged, vocab_path, model_path, parity_path = sys.argv[1:5]
    epochs = int(sys.argv[5]) if len(sys.argv) > 5 else 8
    torch.manual_seed(8)
    torch.set_num_threads(2)
    random.seed(8)
    train_s, held_s = read(tagged + '/train.tsv'), read(tagged + '/heldout.tsv')
    vocab = build_vocab(train_s)
    rows = len(vocab)
    train, held = tensors(train_s, vocab), tensors(held_s, vocab)
    model = Chunker(rows)
    opt = torch.optim.Adam(model.parameters(), lr=0.01)
    sched = torch.optim.lr_scheduler.StepLR(opt, step_size=max(1, epochs // 3), gamma=0.3)
    order = sorted(range(len(train)), key=lambda i: len(train[i][0]))
    batches = [order[i:i + 64] for i in range(0, len(order), 64)]
    for epoch in range(epochs):
        model.train()
        random.shuffle(batches)
        total = 0.0
        for b in batches:
            words, tags, ys, lengths, mask = batch([train[i] for i in b])
            y = model(words, tags, lengths)
            loss = (((y - ys) ** 2) * mask).sum() / mask.sum()
            opt.zero_grad()
            loss.backward()
            opt.step()
            total += loss.item()
        sched.step()
        print(f'epoch {epoch + 1}: loss {total / len(batches):.4f} held-out token accuracy {evaluate(model, held):.4f}',
              flush=True)
    model.eval()
    print(f'vocabulary: {rows} keys; held-out token accuracy {evaluate(model, held):.4f}')

    with open(vocab_path, 'w', encoding='utf-8') as f:
        f.write('{\n' + ',\n'.join(f'\t{json.dumps(k, ensure_ascii=False)}: {v}' for k, v in vocab.items()) + '\n}\n')
    export(model, model_path)

    # Parity sentences: the first held-out sentences of up to 40 tokens, one with no tags.
    picks = [s for s in held_s if len(s) <= 40][:24]
    cases = []
    with torch.no_grad():
        for k, s in enumerate(picks):
            texts = [t for t, _, _ in s]
            tags = [None if k == 0 else o for _, _, o in s]
            w = torch.tensor([[vocab.get(t, 1) for t in texts]])
            u = torch.tensor([[tag_index(t) for t in tags]])
            y = model(w, u, torch.tensor([len(texts)]))[0]
            cases.append({'texts': texts, 'tags': tags, 'outputs': [float(v) for v in y]})
    with open(parity_path, 'w', encoding='utf-8') as f:
        json.dump(cases, f, ensure_ascii=False, indent=1)
        f.write('\n')


if __name__ == '__main__':
    main()
