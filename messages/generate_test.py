#!/usr/bin/env python3
"""The generator's header keeps every text, whatever characters the text ends with."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generate.py")


def generate(source_text):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "sample.txt")
        header = os.path.join(work, "sample.h")
        with open(source, "w", encoding="utf-8") as f:
            f.write(source_text)
        subprocess.run([sys.executable, GENERATE, source, header], check=True)
        with open(header, encoding="utf-8") as f:
            return f.read()


class GenerateTest(unittest.TestCase):
    def test_no_comment_joins_the_next_line(self):
        # A line that ends with a backslash is joined to the next one by the compiler, so a
        # comment ending so would swallow the definition after it.
        header = generate('kFolder = "C:\\\\図面\\\\"\nkQuote = "「\\"」"\nkTable = "表"\n')
        for line in header.splitlines():
            self.assertFalse(line.endswith("\\"), line)
        for name in ("kFolder", "kQuote", "kTable"):
            self.assertIn(f"std::string_view {name} = ", header)
            self.assertIn(f"std::string_view {name}Utf8 = ", header)


if __name__ == "__main__":
    unittest.main()
