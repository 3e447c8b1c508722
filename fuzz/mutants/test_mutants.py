#!/usr/bin/python3
"""Tests of the mutant harness: mutants are made alike from a seed, and runs are judged right."""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutants  # noqa: E402

SAMPLE = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n"


class MutantsTest(unittest.TestCase):
    def test_the_same_seed_makes_the_same_mutants(self):
        a = [mutants.make_mutant(SAMPLE, random.Random(5)) for _ in range(3)]
        b = [mutants.make_mutant(SAMPLE, random.Random(5)) for _ in range(3)]
        self.assertEqual(a, b)

    def test_every_kind_of_damage_leaves_text(self):
        rng = random.Random(1)
        changed = 0
        for _ in range(500):
            m = mutants.make_mutant(SAMPLE, rng)
            self.assertIsInstance(m, str)
            changed += m != SAMPLE
        self.assertGreater(changed, 400)
        self.assertIsInstance(mutants.make_mutant("", random.Random(2)), str)

    def test_runs_are_judged(self):
        cases = [
            ("MUT-ok", {"status": 1, "err": "ktstandards: x.dxf: line 3: ..."}, None),
            ("MUT-refused", {"status": 2, "err": "not a drawing"}, None),
            ("MUT-hang", {"status": "hang", "err": ""}, "hang"),
            ("MUT-signal", {"status": -11, "err": ""}, "signal 11"),
            ("MUT-sanitizer", {"status": 1, "err": "==1==ERROR: AddressSanitizer: heap"},
             "sanitizer: AddressSanitizer"),
            ("MUT-abort", {"status": 2, "err": "terminate called after throwing"},
             "sanitizer: terminate called"),
        ]
        for case_id, result, expected in cases:
            with self.subTest(case_id):
                self.assertEqual(mutants.broke(result), expected)


if __name__ == "__main__":
    unittest.main()
