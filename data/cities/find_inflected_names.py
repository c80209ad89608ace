#!/usr/bin/env python3
"""Lists rows of cities.tsv whose Cyrillic display name looks like an inflected
form (a case ending the place's own Latin names lack), for a check by hand.

Each Cyrillic name is transliterated loosely and compared with the row's
plain-ASCII names. When cutting a case ending off the name (and putting back
a nominative ending) brings it clearly closer to a Latin name than the whole
name is, the row is listed with the cut form as a hint. The build never runs
this; it is a tool for a refresh of the table.

    python3 data/cities/find_inflected_names.py [--loose] [cities.tsv] > candidates.tsv

Output: line number, name, the cut form, the ending, how much closer the cut
form is, country, other names. src/places/places_test.cpp applies the same
rule (without --loose) to the built-in table and keeps the list of genuine
names it matches.
"""
import sys

# Case endings of Russian nouns and adjectives that a nominative city name
# rarely ends with, longest first.
ENDINGS = [
    "скими", "ского", "скому", "ским", "ском", "ской", "ских",
    "ами", "ями", "ого", "его", "ому", "ему",
    "ом", "ем", "ём", "ой", "ей", "ою", "ею", "ым", "им", "ах", "ях", "ов", "ев",
    "ы", "у", "ю", "е", "и",
]
# What may stand in the ending's place in the nominative.
NOMINATIVE_TAILS = ["", "а", "о", "е", "я", "ь", "й", "и", "ы", "ий", "ый", "ой", "ая", "ое", "ск"]

TRANSLIT = {
    "а": "a", "б": "b", "в": "v", "г": "g", "д": "d", "е": "e", "ё": "e", "ж": "zh",
    "з": "z", "и": "i", "й": "i", "к": "k", "л": "l", "м": "m", "н": "n", "о": "o",
    "п": "p", "р": "r", "с": "s", "т": "t", "у": "u", "ф": "f", "х": "h", "ц": "ts",
    "ч": "ch", "ш": "sh", "щ": "sh", "ъ": "", "ы": "i", "ь": "", "э": "e", "ю": "iu",
    "я": "ia",
}


def is_cyrillic(text):
    return any("\u0400" <= c <= "\u04FF" for c in text)


def is_ascii_name(text):
    return text.isascii() and any(c.isalpha() for c in text)


def normalize(text):
    """Trimmed, lower case, "-" as a space."""
    return text.strip().lower().replace("-", " ")


def skeleton(text):
    """A rough sound-alike form of a transliterated or plain-ASCII name:
    few letter distinctions, no doubled letters, only letters and spaces
    (characters the transliteration leaves alone are kept)."""
    text = "".join(c for c in normalize(text) if ("a" <= c <= "z") or c == " " or ord(c) >= 0x80)
    for a, b in (("sch", "sh"), ("ph", "f"), ("th", "t"), ("ck", "k"), ("kh", "h"), ("qu", "kv"),
                 ("x", "ks"), ("w", "v"), ("c", "k"), ("q", "k"), ("y", "i"), ("j", "i"),
                 ("ou", "u"), ("oo", "u"), ("ee", "i"), ("ea", "i"), ("dzh", "zh")):
        text = text.replace(a, b)
    out = []
    for c in text:
        if not out or out[-1] != c:
            out.append(c)
    return "".join(out)


def transliterate(cyrillic):
    return skeleton("".join(TRANSLIT.get(c, c) for c in cyrillic))


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def best_cut(name, latin_forms):
    """The nominative guess that beats the whole name by the widest margin,
    with the ending it replaces; None when no cut helps clearly."""
    name = normalize(name)
    last_word = name.split(" ")[-1]
    whole = min(distance(transliterate(name), f) for f in latin_forms)
    best = None
    for ending in ENDINGS:
        if not last_word.endswith(ending) or len(last_word) - len(ending) < 2:
            continue
        stem = name[: len(name) - len(ending)]
        for tail in NOMINATIVE_TAILS:
            if tail == ending:
                continue
            guess = stem + tail
            d = min(distance(transliterate(guess), f) for f in latin_forms)
            gain = whole - d
            # The cut form must be close to a Latin name and closer than the
            # whole name is.
            if gain >= 1 and d <= max(1, len(transliterate(guess)) // CLOSENESS) and (
                    best is None or gain > best[0]):
                best = (gain, guess, ending)
    return best


# A cut form is close when it differs from a Latin name in at most one
# letter in CLOSENESS (--loose: one in three, which lists more, mostly
# genuine names).
CLOSENESS = 4


def main():
    global CLOSENESS
    args = sys.argv[1:]
    if args and args[0] == "--loose":
        CLOSENESS = 3
        args = args[1:]
    path = args[0] if args else "data/cities/cities.tsv"
    with open(path, encoding="utf-8", newline="") as table:
        for number, line in enumerate(table, 1):
            fields = line.rstrip("\r\n").split("\t")
            name, others, country = fields[0], fields[1], fields[3]
            if not is_cyrillic(name):
                continue
            latin_forms = {skeleton(o) for o in others.split("|") if is_ascii_name(o)}
            if not latin_forms:
                continue
            cut = best_cut(name, latin_forms)
            if cut:
                gain, guess, ending = cut
                print(f"{number}\t{name}\t{guess}\t-{ending}\t{gain}\t{country}\t{others}")


if __name__ == "__main__":
    main()
