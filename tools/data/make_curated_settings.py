#!/usr/bin/python3
"""Writes data/curated-settings.json, the curated group's default switches as
a settings tree, from lists/curated_settings.txt and lists/curated_labels.txt.

The document is pretty-printed with tabs, keys in a fixed order, so that the
same lists always give the same bytes."""
import json
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def lines(path):
    for line in (HERE / "lists" / path).read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            yield line.split("\t")


def split_label(name):
    # A blank before a capital after a small letter, before a capital that
    # follows a capital and precedes a small letter, and before a digit that
    # follows a letter.
    out = []
    for i, c in enumerate(name):
        prev = name[i - 1] if i else ""
        nxt = name[i + 1] if i + 1 < len(name) else ""
        if i and (
            (c.isupper() and prev.islower())
            or (c.isupper() and prev.isupper() and nxt.islower())
            or (c.isdigit() and prev.isalpha())
        ):
            out.append(" ")
        out.append(c)
    return "".join(out)


def main():
    labels = {name: label for name, label in lines("curated_labels.txt")}
    groups = []
    for fields in lines("curated_settings.txt"):
        if fields[0] == "group":
            groups.append({"label": fields[1], "description": fields[2], "entries": []})
            continue
        name, state, *extra = fields
        if state not in ("on", "off"):
            raise SystemExit(f"{name}: state must be on or off")
        label = labels.get(name, split_label(name))
        if extra and extra[0] == "choice":
            entry = {"OneOfMany": {"names": extra[1].split("|"), "name": name, "labels": extra[2].split("|")}}
        elif extra and extra[0] == "nolabel":
            entry = {"Bool": {"name": name, "state": state == "on"}}
        elif extra and extra[0] == "lable":
            entry = {"Bool": {"name": name, "state": state == "on", "lable": label}}
        elif extra:
            raise SystemExit(f"{name}: unknown marker {extra[0]}")
        else:
            entry = {"Bool": {"name": name, "state": state == "on", "label": label}}
        groups[-1]["entries"].append(entry)
    seen = set()
    for g in groups:
        for e in g["entries"]:
            for n in e["OneOfMany"]["names"] if "OneOfMany" in e else [e["Bool"]["name"]]:
                if n in seen:
                    raise SystemExit(f"{n} is named twice")
                seen.add(n)
    doc = {
        "settings": [
            {"Group": {"label": g["label"], "description": g["description"], "child": {"settings": g["entries"]}}}
            for g in groups
        ]
    }
    text = json.dumps(doc, indent="\t", ensure_ascii=False) + "\n"
    (ROOT / "data" / "curated-settings.json").write_text(text, encoding="utf-8")
    print(f"{len(groups)} groups, {len(seen)} names, {len(text.encode())} bytes")


if __name__ == "__main__":
    main()
