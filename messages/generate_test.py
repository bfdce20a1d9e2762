#!/usr/bin/env python3
"""The generator's header keeps every text, whatever characters the text ends with, gives each
error number its constant and its words, and a source it cannot take stops it, naming the line."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generate.py")


def run(source_text):
    """The generator's run on source_text, and the header it wrote ("" when none)."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "sample.txt")
        header = os.path.join(work, "sample.h")
        with open(source, "w", encoding="utf-8") as f:
            f.write(source_text)
        result = subprocess.run([sys.executable, GENERATE, source, header],
                                capture_output=True, text=True)
        if not os.path.exists(header):
            return result, ""
        with open(header, encoding="utf-8") as f:
            return result, f.read()


def generate(source_text):
    result, header = run(source_text)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return header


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

    def test_an_error_number_is_its_constant_and_its_words(self):
        header = generate(
            "# The file header's comment.\n\n"
            '5 kInvalidCall = "誤り"\n'
            "# A full disk, or a device\n# that fails to write.\n"
            '67 kDiskFull = "満杯"\n'
            '\nkErrorOther = "思わぬ誤り"\n')
        self.assertIn("inline constexpr int kInvalidCall = 5;\n", header)
        self.assertIn("// A full disk, or a device\n// that fails to write.\n"
                      "inline constexpr int kDiskFull = 67;\n", header)
        self.assertNotIn("file header", header)
        self.assertIn("kEveryNumber[] = {\n    kInvalidCall,\n    kDiskFull,\n};", header)
        self.assertIn("{.number = err::kDiskFull,\n"
                      '     .cp932 = "\\x96\\x9e\\x94t",\n'
                      '     .utf8 = "\\xe6\\xba\\x80\\xe6\\x9d\\xaf"},', header)
        # The test of every text's bytes sees the errors' words too.
        self.assertIn('{"kDiskFull", kErrorMeanings[1].cp932, kErrorMeanings[1].utf8},', header)
        self.assertIn("std::string_view kErrorOther = ", header)
        self.assertNotIn("kDiskFullUtf8", header)

    def test_a_source_it_cannot_take_stops_it_at_the_line(self):
        cases = [
            # (what is wrong, source, the words of the stop, the line it names)
            ("no quotes", 'kName = text\n', "expected kName", 1),
            ("a number without a name", '63 = "見つかりません"\n', "expected kName", 1),
            ("an error as an array", '63 kFileNotFound[] = "見つかりません"\n', "expected kName", 1),
            ("a name twice", 'kA = "一"\nkA = "二"\n', "kA is defined twice", 2),
            ("a number twice", '63 kA = "一"\n63 kB = "二"\n', "error 63 is given twice", 2),
            ("a constant twice", '63 kA = "一"\n64 kA = "二"\n', "kA is defined twice", 2),
            ("a constant that is a text", 'kA = "一"\n\n64 kA = "二"\n', "kA is defined twice", 3),
            ("numbers out of order", '64 kA = "一"\n63 kB = "二"\n', "the numbers ascend", 2),
            ("number 0", '0 kA = "一"\n', "not one of 1...255", 1),
            ("a number past the exit status", '256 kA = "一"\n', "not one of 1...255", 1),
            ("a leading zero", '063 kA = "一"\n', "not one of 1...255", 1),
            ("a comment ending in a backslash", '# C:\\\n63 kA = "一"\n', "backslash", 2),
            ("no code page 932 form", '63 kA = "\U0001F600"\n', "no code page 932 form", 1),
            ("an unknown escape", 'kA = "\\q"\n', "unknown escape", 1),
        ]
        for what, source, words, line in cases:
            with self.subTest(what):
                result, header = run(source)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertIn(f"sample.txt:{line}:", result.stderr)
                self.assertEqual(header, "")


if __name__ == "__main__":
    unittest.main()
