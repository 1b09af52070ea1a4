#!/usr/bin/env python3
"""Checks a web page the export wrote: it parses as HTML (html.parser), is
UTF-8 and says so, holds the applet with its Construction parameter, and
every line of the construction is "{k} Keyword(...)...;" numbered from 1
without "nan" or "inf" among its numbers.

usage: check_web_page.py PAGE.htm [TEXT...]
Each TEXT must appear in the decoded Construction value (after the HTML
references are decoded, as a browser hands it to the applet).
"""
import html.parser
import re
import sys


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.params = {}
        self.charset = None
        self.applet = None
        self.tags = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        if tag == "param":
            self.params[attrs.get("name")] = attrs.get("value")
        if tag == "meta":
            content = attrs.get("content") or ""
            m = re.search(r"charset=([\w-]+)", content, re.I)
            self.charset = (m.group(1) if m else attrs.get("charset") or "").upper()
        if tag == "applet":
            self.applet = attrs


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    raw = open(argv[1], "rb").read()
    text = raw.decode("utf-8")  # raises on bytes that are not UTF-8
    page = Page()
    page.feed(text)
    page.close()
    problems = []
    if page.charset != "UTF-8":
        problems.append(f"declared charset {page.charset!r}")
    if not page.applet or page.applet.get("code") != "DVL.class" or page.applet.get("archive") != "jdv4.jar":
        problems.append(f"applet element {page.applet!r}")
    construction = page.params.get("Construction")
    if construction is None:
        problems.append("no Construction parameter")
        construction = ""
    lines = [l for l in construction.split("\r\n") if l]
    for k, line in enumerate(lines, 1):
        if not re.fullmatch(r"\{%d\} [^(]+\(.*\)(\[.*\])?;" % k, line):
            problems.append(f"line {k}: {line!r}")
        outside_quotes = re.sub(r"'(?:[^']|'')*'", "", line)
        if re.search(r"\b(nan|inf)\b", outside_quotes, re.I):
            problems.append(f"line {k} holds a number that is not finite: {line!r}")
    for wanted in argv[2:]:
        if wanted not in construction:
            problems.append(f"{wanted!r} is not in the construction")
    for p in problems:
        print(p)
    print(f"{len(lines)} lines; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
