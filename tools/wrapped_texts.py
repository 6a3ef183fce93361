#!/usr/bin/env python3
"""Writes, for lupdate, the interface texts that reach the translator through a file's own helper.

Many files look their texts up through a small helper of their own, such as
    QString localized(const char* text) { return QCoreApplication::translate("AppDelegate", text); }
lupdate cannot see through it: without help it would mark those texts as gone from the sources
and drop their translations. This prints each literal passed to such a helper in the same file
as QT_TRANSLATE_NOOP("Context", "text"), a C++ file lupdate reads beside the sources.

usage: wrapped_texts.py SOURCES_DIR > wrapped_texts.cpp
"""
import pathlib
import re
import sys

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
# QString name(const char* text) { return QCoreApplication::translate("Context", text ...
# (or { const QString own = QCoreApplication::translate("Context", text ...)
HELPER = re.compile(
    r'QString\s+(\w+)\s*\(\s*const\s+char\s*\*\s*(\w+)[^)]*\)\s*(?:const\s*)?\{\s*'
    r'(?:return|const\s+QString\s+\w+\s*=)\s+QCoreApplication::translate\(\s*("(?:[^"\\]|\\.)*")\s*,\s*\2\b')
# auto name = [](const char* text) { return QCoreApplication::translate("Context", text ...
LAMBDA = re.compile(
    r'auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*const\s+char\s*\*\s*(\w+)\s*\)\s*\{\s*'
    r'return\s+QCoreApplication::translate\(\s*("(?:[^"\\]|\\.)*")\s*,\s*\2\b')


def helpers(text):
    found = {}
    for pattern in (HELPER, LAMBDA):
        for m in pattern.finditer(text):
            found[m.group(1)] = m.group(3)
    return found


def calls(text, name):
    # name("a" "b" ...) with only literals as the first argument.
    pattern = re.compile(r'(?<![\w.>:])(?:\w+::)?' + re.escape(name) + r'\(\s*((?:' + LITERAL + r'\s*)+)[,)]')
    for m in pattern.finditer(text):
        yield ' '.join(re.findall(LITERAL, m.group(1)))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else 'Sources')
    print('// Made by tools/wrapped_texts.py for lupdate; not compiled.')
    files = {p: p.read_text(encoding='utf-8') for p in sorted(root.rglob('*')) if p.suffix in ('.cpp', '.h')}
    # A helper defined or declared in a header serves every file that includes it.
    shared = {p.relative_to(root).as_posix(): helpers(t) for p, t in files.items() if p.suffix == '.h'}
    for p, t in files.items():
        if p.suffix == '.cpp' and helpers(t):
            header = p.with_suffix('.h')
            if header in files:
                declared = shared.setdefault(header.relative_to(root).as_posix(), {})
                for name, context in helpers(t).items():
                    if re.search(r'QString\s+' + name + r'\s*\(\s*const\s+char\s*\*', files[header]):
                        declared[name] = context
    seen = set()
    for path, text in files.items():
        found = {}
        for header in re.findall(r'#include\s+"([^"]+)"', text):
            found.update(shared.get(header, {}))
        found.update(helpers(text))
        for name, context in found.items():
            for literal in calls(text, name):
                if (context, literal) in seen:
                    continue
                seen.add((context, literal))
                print(f'QT_TRANSLATE_NOOP({context}, {literal});')


if __name__ == '__main__':
    main()
