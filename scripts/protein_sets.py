"""The proteins the comparison scripts weigh against independent programs."""
import random

KNOWN = {
    "insulin_A": "GIVEQCCTSICSLYQLENYCN",
    "insulin_B": "FVNQHLCGSHLVEALYLVCGERGFFYTPKT",
    "ubiquitin": "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG",
    "glucagon": "HSQGTFTSDYSKYLDSRRAQDFVQWLMNT",
    "melittin": "GIGAVLKVLTTGLPALISWIKRKRQQ",
    "angiotensin_I": "DRVYIHPFHL",
    "bradykinin": "RPPGFSPFR",
}

# Natural residue frequencies (percent) of a typical protein database.
FREQUENCIES = {
    "A": 8.25, "R": 5.53, "N": 4.06, "D": 5.45, "C": 1.37, "Q": 3.93, "E": 6.75, "G": 7.07, "H": 2.27,
    "I": 5.96, "L": 9.66, "K": 5.84, "M": 2.42, "F": 3.86, "P": 4.70, "S": 6.56, "T": 5.34, "W": 1.08,
    "Y": 2.92, "V": 6.87,
}


def random_proteins(count, seed=20240611):
    generator = random.Random(seed)
    letters = list(FREQUENCIES)
    weights = [FREQUENCIES[c] for c in letters]
    proteins = {}
    for i in range(count):
        length = min(2000, max(20, int(generator.lognormvariate(5.8, 0.6))))
        proteins["random_%d" % i] = "M" + "".join(generator.choices(letters, weights, k=length - 1))
    return proteins
