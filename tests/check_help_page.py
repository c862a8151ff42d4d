#!/usr/bin/python3
"""Checks the help page: it parses as HTML, says it is Japanese and UTF-8, its
tags are balanced, its in-page anchors exist, every relative link and
picture it names is a file beside it, and it shows the picture of every
toolbar command and tool of the window's catalogue (resources/catalogue.json).

Usage: check_help_page.py [PATH/TO/drumo.htm]   (default: resources/help/drumo.htm)
Exit status 0 when all is well, 1 with one line per fault otherwise.
"""

import json
import os
import sys
import urllib.parse
from html.parser import HTMLParser

# Elements that never have an end tag.
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "source", "track", "wbr"}
# Elements whose end tag HTML lets a writer leave out; the check does not
# insist on them.
OPTIONAL_END = {"li", "dt", "dd", "p", "tr", "td", "th", "thead", "tbody", "tfoot",
                "option", "colgroup", "caption", "rt", "rp", "optgroup"}


class PageReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults = []
        self.html_lang = None
        self.charset = None
        self.doctype = None
        self.refs = []          # (attribute, value, line)
        self.ids = set()
        self.fragments = []     # (fragment, line)
        self.stack = []
        self.title = ""
        self._in_title = False

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        self._tag(tag, attrs)
        if tag not in VOID:
            self.stack.append((tag, self.getpos()[0]))
        if tag == "title":
            self._in_title = True

    def handle_startendtag(self, tag, attrs):
        self._tag(tag, attrs)

    def _tag(self, tag, attrs):
        line = self.getpos()[0]
        a = dict(attrs)
        if tag == "html":
            self.html_lang = a.get("lang")
        if tag == "meta":
            if "charset" in a:
                self.charset = (a["charset"] or "").lower()
            elif (a.get("http-equiv") or "").lower() == "content-type":
                content = (a.get("content") or "").lower()
                if "charset=" in content:
                    self.charset = content.split("charset=", 1)[1].strip()
        if "id" in a:
            if a["id"] in self.ids:
                self.faults.append("line %d: id %r used twice" % (line, a["id"]))
            self.ids.add(a["id"])
        for name in ("href", "src"):
            if name in a:
                if a[name] is None or a[name].strip() == "":
                    self.faults.append("line %d: empty %s on <%s>" % (line, name, tag))
                else:
                    self.refs.append((name, a[name], line))
        if tag == "img" and "alt" not in a:
            self.faults.append("line %d: <img> without alt" % line)

    def handle_endtag(self, tag):
        line = self.getpos()[0]
        if tag == "title":
            self._in_title = False
        if tag in VOID:
            return
        # Close elements whose end tag may be left out, up to the matching one.
        while self.stack and self.stack[-1][0] != tag and self.stack[-1][0] in OPTIONAL_END:
            self.stack.pop()
        if self.stack and self.stack[-1][0] == tag:
            self.stack.pop()
        else:
            opened = self.stack[-1] if self.stack else None
            self.faults.append("line %d: </%s> does not close %s" % (
                line, tag, "<%s> of line %d" % opened if opened else "anything"))

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def check(path):
    faults = []
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        return ["cannot read %s: %s" % (path, e)]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["%s is not UTF-8: %s" % (path, e)]

    reader = PageReader()
    try:
        reader.feed(text)
        reader.close()
    except Exception as e:  # html.parser reports only grave breakage
        return ["%s does not parse as HTML: %s" % (path, e)]
    faults += reader.faults

    if (reader.doctype or "").strip().lower() != "doctype html":
        faults.append("missing <!DOCTYPE html>")
    if reader.html_lang != "ja":
        faults.append('<html> must have lang="ja" (found %r)' % reader.html_lang)
    if reader.charset not in ("utf-8", "utf8"):
        faults.append("missing <meta charset=\"utf-8\"> (found %r)" % reader.charset)
    if not reader.title.strip():
        faults.append("missing or empty <title>")
    for tag, line in reader.stack:
        if tag not in OPTIONAL_END and tag not in ("html", "head", "body"):
            faults.append("line %d: <%s> never closed" % (line, tag))

    base = os.path.dirname(os.path.abspath(path))
    for name, value, line in reader.refs:
        parts = urllib.parse.urlsplit(value)
        if parts.scheme or parts.netloc:
            continue                      # an address elsewhere: not ours to check
        if not parts.path:
            if parts.fragment and parts.fragment not in reader.ids:
                faults.append("line %d: %s=%r names no id on the page" % (line, name, value))
            continue
        rel = urllib.parse.unquote(parts.path)
        if rel.startswith("/"):
            faults.append("line %d: %s=%r is absolute; the page must work from any folder"
                          % (line, name, value))
            continue
        target = os.path.normpath(os.path.join(base, rel))
        if not os.path.isfile(target):
            faults.append("line %d: %s=%r: no file %s" % (line, name, value, target))

    # Every button of the window is explained beside its picture.
    pictures = {v for n, v, _ in reader.refs if n == "src"}
    for picture in catalogue_pictures():
        if "img/%s.png" % picture not in pictures:
            faults.append("no picture img/%s.png of the window's button %r" % (picture, picture))
    return faults


def catalogue_pictures():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "resources", "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    return ([c["picture"] for c in catalogue["toolbar"]["commands"]] +
            [t["picture"] for t in catalogue["toolButtons"]["tools"]])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "resources", "help", "drumo.htm")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    faults = check(path)
    for f in faults:
        print("%s: %s" % (path, f))
    if faults:
        return 1
    print("%s: ok" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
